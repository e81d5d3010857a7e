#include "FuzzSupport.h"
#include "engine/SafeXml.h"
#include "platform/FreedesktopTrash.h"
#include "platform/PresetFiles.h"

// The first byte chooses what the rest is: even, the content of a user preset file to
// load; odd, a preset name to save under (names are typed by users and become file
// names).
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    auto& context = FuzzContext::get();
    auto& presets = context.host.presetManager;
    const auto folder = PresetManager::getUserPresetFolder();
    const auto* rest = reinterpret_cast<const char*> (data + 1);
    const auto restSize = size - 1;

    if ((data[0] & 1) == 0)
    {
        folder.createDirectory();
        const auto file = folder.getChildFile ("Fuzz.weylan");
        // replaceWithData deletes the file when given nothing to write.
        file.deleteFile();
        FuzzContext::require (file.create().wasOk() && file.appendData (rest, restSize), "write the preset file");

        presets.refreshList();
        const auto index = presets.findIndex ("Fuzz", false);
        FuzzContext::require (index >= 14, "the file is listed");

        if (presets.loadPreset (index))
            FuzzContext::require (presets.currentIndex == index && ! presets.isModified(), "a loaded preset is current");

        context.checkInvariants();
        file.deleteFile();
    }
    else
    {
        // A typed name is always well-formed text.
        const auto name = SafeXml::decodeText (rest, juce::jmin (restSize, (size_t) 4096));

        if (presets.saveUserPreset (name))
        {
            const auto files = context.home.getFolder().findChildFiles (juce::File::findFiles, true, "*");
            FuzzContext::require (files.size() == 1 && files[0].getParentDirectory() == folder,
                                  "a saved preset lands directly in the preset folder");
            FuzzContext::require (presets.currentIndex >= 14, "the saved preset is current");
            FuzzContext::require (presets.deleteUserPreset(), "the saved preset can be deleted");

            // The trash is emptied again, so that the next input starts from a home that
            // holds nothing.
            const auto trash = FreedesktopTrash::getHomeTrash();
            const auto fileName = files[0].getFileName();
            FuzzContext::require (! files[0].exists()
                                      && PresetFiles::getChildFileInFolder (trash.getChildFile ("files"), fileName).existsAsFile()
                                      && PresetFiles::getChildFileInFolder (trash.getChildFile ("info"), fileName + ".trashinfo").existsAsFile(),
                                  "a deleted preset is in the trash with its info");
            FuzzContext::require (trash.deleteRecursively(), "empty the trash");
        }

        context.checkInvariants();
    }

    return 0;
}
