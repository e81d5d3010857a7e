#pragma once

#include <utility>
#include <vector>

/*  One preset built into the program. A row lists only the parameters it sets;
    every other preset parameter goes back to its default when the row is applied,
    so a row always describes a complete sound.
*/
struct FactoryPreset
{
    const char* name;

    // (parameter ID, plain value) in the order the row lists them; a later pair for
    // the same ID wins.
    std::vector<std::pair<const char*, float>> values;
};

/** The fourteen built-in presets in list order; a row's position is its factory
    index and its host program number. Built on first use (safe against concurrent
    first calls), never changed, destroyed at program exit. */
const std::vector<FactoryPreset>& getFactoryPresetTable();
