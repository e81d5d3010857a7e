/*
 * Checks a rendered image against a stored PNG, pixel by pixel. expectMatches first writes the
 * render out through writeRender, then either stores it as the new reference, when updating() says
 * so, or loads the reference and counts the pixels that differ too much. The helpers in the
 * unnamed namespace find the reference file, write PNGs and measure one pair of pixels.
 */
#include "tests/support/ReferenceImages.h"
#include "tests/support/ComponentHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    juce::File referenceFile (const juce::String& name)
    {
        return juce::File (TAVRINE_TEST_DATA_DIR).getChildFile ("renders").getChildFile (name + ".png");
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // FileOutputStream opens an existing file at its end, so without the delete a new PNG
        // would be appended to the old one's bytes.
        file.getParentDirectory().createDirectory();
        file.deleteFile();

        juce::FileOutputStream stream (file);
        return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    // Compared premultiplied, as the pixels are drawn: a nearly transparent pixel whose
    // colour changes a lot but whose contribution changes by a level is the same pixel.
    int channelDifference (juce::Colour a, juce::Colour b)
    {
        const auto pa = a.getPixelARGB(), pb = b.getPixelARGB();
        // The worst channel decides. White and black, both at alpha 4, differ by only 4 here,
        // though their plain colours differ by 255.
        return juce::jmax (std::abs ((int) pa.getRed() - (int) pb.getRed()),
                           std::abs ((int) pa.getGreen() - (int) pb.getGreen()),
                           std::abs ((int) pa.getBlue() - (int) pb.getBlue()),
                           std::abs ((int) pa.getAlpha() - (int) pb.getAlpha()));
    }
}

namespace referenceImages
{
    bool updating()
    {
        const auto* flag = std::getenv ("TAVRINE_WRITE_REFERENCES");
        return flag != nullptr && juce::String (flag) == "1";
    }

    void expectMatches (const juce::Image& image, const juce::String& name)
    {
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_TRUE (writeRender (image, name).existsAsFile()) << name;

        const auto file = referenceFile (name);

        // Returning here means that a missing or differently sized reference is no failure while
        // updating.
        if (updating())
        {
            EXPECT_TRUE (writePng (image, file)) << file.getFullPathName();
            return;
        }

        const auto reference = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (reference.isValid()) << "no reference picture " << file.getFullPathName()
                                          << "; run with TAVRINE_WRITE_REFERENCES=1 to store one";
        // The loop below reads both pictures at the same coordinates, so unequal sizes must end
        // the function here.
        ASSERT_EQ (reference.getBounds(), image.getBounds()) << name;

        juce::Image diff (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        int differing = 0, largest = 0;
        {
            const juce::Image::BitmapData actual (image, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData expected (reference, juce::Image::BitmapData::readOnly);

            for (int y = 0; y < actual.height; ++y)
            {
                for (int x = 0; x < actual.width; ++x)
                {
                    const auto difference = channelDifference (actual.getPixelColour (x, y), expected.getPixelColour (x, y));
                    largest = juce::jmax (largest, difference);

                    if (difference > channelTolerance)
                    {
                        ++differing;
                        diff.setPixelAt (x, y, juce::Colours::red);
                    }
                }
            }
        }

        // Integer division rounds down: 640 by 480 is 307200 pixels and allows 307, while a
        // picture under 1000 pixels allows none.
        const auto allowed = image.getWidth() * image.getHeight() * differingPerThousand / 1000;
        // The message is built only on failure, so the diff picture is written only then.
        EXPECT_LE (differing, allowed) << name << ": " << differing << " pixels differ from "
                                       << file.getFullPathName() << " (largest difference " << largest
                                       << "); see " << writeRender (diff, name + "-diff").getFullPathName();
    }
}
