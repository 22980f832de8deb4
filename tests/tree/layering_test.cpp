/*
 * Reads the include lines of the sources and fails when a folder reaches into one it is not
 * allowed to. Two tables hold the rules, one for the folders of pet/ and one for those inside
 * pet/desk/. The tests walk the files on disk, turn a path into its folder name and look up that
 * folder's row; the include tests then search the row for the folder of the included header. Only
 * text is matched, so an include counts even inside an inactive #if.
 */
#include "tests/build_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Which folders of pet/ a folder may include from. Folders depend downward only;
// the table is the whole order, so a new folder must be placed here before it builds.
struct Layer {
    std::string_view folder;
    // Permission is not passed on: ambient may include settings, and settings may include style,
    // but ambient does not list style and so may not include it. A folder's own name is left out,
    // as includes within it are let through before the list is read.
    std::vector<std::string_view> mayInclude;
};

const std::vector<Layer>& layers()
{
    // Rows are found by name, so their order does not affect the checks. Two folders that leave
    // each other out, as ui and desk do, may not include one another. The table is static, which
    // lets find hand out pointers into it.
    static const std::vector<Layer> table {
        { "core", {} },
        { "host_link", { "core" } },
        { "services", { "core", "host_link" } },
        { "style", { "core" } },
        { "sound", { "core", "host_link" } },
        { "mind", { "core", "host_link", "style", "sound" } },
        { "settings", { "core", "host_link", "style", "sound", "mind" } },
        { "ambient", { "core", "host_link", "services", "settings", "mind" } },
        { "cloud", { "core", "host_link", "services", "style", "sound", "mind", "settings" } },
        { "gestures", { "core", "host_link", "services", "style", "sound", "mind", "settings", "ambient" } },
        { "face", { "core", "host_link", "services", "style", "sound", "mind", "settings", "ambient", "gestures" } },
        { "custom", { "core", "host_link", "style", "mind", "settings" } },
        { "rig", { "core", "host_link", "services", "style", "sound", "mind", "settings", "ambient", "gestures", "face", "custom" } },
        { "ui", { "core", "host_link", "services", "style", "sound", "mind", "settings", "ambient", "gestures", "face", "custom", "rig", "cloud" } },
        { "desk", { "core", "host_link", "services", "style", "sound", "mind", "settings", "ambient", "gestures", "face", "custom", "rig", "cloud" } },
        { "panels", { "core", "host_link", "services", "style", "sound", "mind", "settings", "ambient", "gestures", "face", "custom", "rig", "ui", "cloud" } },
        { "app", { "core", "host_link", "services", "style", "sound", "mind", "settings", "ambient", "gestures", "face", "custom", "rig", "ui", "desk", "panels", "cloud" } },
    };
    return table;
}

// The desk's own folders, by the same rule: the coordinator at the top of pet/desk/
// may include every one of them; below it, motion is the floor.
const std::vector<Layer>& deskLayers()
{
    static const std::vector<Layer> table {
        { "desk/motion", {} },
        { "desk/life", { "desk/motion" } },
        { "desk/habits", { "desk/motion", "desk/life" } },
        { "desk/friends", { "desk/motion", "desk/life" } },
        { "desk/menus", { "desk/motion", "desk/life" } },
        { "desk/painting", { "desk/motion", "desk/life", "desk/friends" } },
        { "desk", { "desk/motion", "desk/life", "desk/habits", "desk/friends", "desk/menus", "desk/painting" } },
    };
    return table;
}

// Gives null for a folder without a row; the match is on the whole name.
const Layer* find(const std::vector<Layer>& table, std::string_view folder)
{
    const auto found = std::find_if(table.begin(), table.end(), [&](const Layer& l) { return l.folder == folder; });
    return found == table.end() ? nullptr : &*found;
}

const Layer* layerOf(std::string_view folder)
{
    return find(layers(), folder);
}

// The first folder under pet/ of a path relative to the source root, or "" when the path is not in one.
std::string petFolderOf(const std::string& relative)
{
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix.
    if (relative.rfind("pet/", 0) != 0)
        return {};
    // The 4 skips "pet/". In "pet/mind/a.h" the next slash is at 8, giving "mind"; "pet/a.h" has
    // none and gives "".
    const auto slash = relative.find('/', 4);
    return slash == std::string::npos ? std::string {} : relative.substr(4, slash - 4);
}

// The folder under pet/desk/ of a path ("desk/motion"), "desk" for the coordinator's own
// files, or "" outside the desk.
std::string deskFolderOf(const std::string& relative)
{
    if (relative.rfind("pet/desk/", 0) != 0)
        return {};
    const auto slash = relative.find('/', 9);
    // The search began after the 9 characters of "pet/desk/", but the cut starts at 4 to keep
    // "desk/": "pet/desk/motion/a.h" has its slash at 15, and 11 characters from 4 are
    // "desk/motion".
    return slash == std::string::npos ? std::string { "desk" } : relative.substr(4, slash - 4);
}

std::vector<std::string> sourcesUnder(const fs::path& root, const std::string& top)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
        const auto ext = entry.path().extension();
        // Paths are stored with generic_string's forward slashes, which the folder functions
        // search for.
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            files.push_back(fs::relative(entry.path(), root).generic_string());
    }
    return files;
}

std::vector<std::string> petIncludesOf(const fs::path& file)
{
    // Sees quoted paths that begin with pet/, so an include has to be written from the source root
    // to be checked.
    static const std::regex include(R"(^\s*#\s*include\s*"(pet/[^"]+)\")");
    std::vector<std::string> found;
    std::ifstream in(file);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, include))
            found.push_back(m[1]);
    return found;
}

}

TEST(Layering, EveryPetFileSitsInAKnownFolder)
{
    const fs::path root = PEMMO_SOURCE_DIR;
    for (const auto& file : sourcesUnder(root, "pet")) {
        if (file == "pet/CMakeLists.txt")
            continue;
        // A file directly in pet/ yields "", which has no row, and so fails as well.
        const std::string folder = petFolderOf(file);
        EXPECT_NE(layerOf(folder), nullptr) << file << " is not in a folder of the layer table";
    }
}

TEST(Layering, FoldersIncludeOnlyDownward)
{
    const fs::path root = PEMMO_SOURCE_DIR;
    for (const auto& file : sourcesUnder(root, "toolkit"))
        for (const auto& included : petIncludesOf(root / file))
            ADD_FAILURE() << file << " includes " << included << ": the toolkit carries no pet word";

    for (const auto& file : sourcesUnder(root, "pet")) {
        // A folder without a row is skipped here because the test above already reports it.
        const Layer* layer = layerOf(petFolderOf(file));
        if (layer == nullptr)
            continue;
        for (const auto& included : petIncludesOf(root / file)) {
            // A header directly in pet/ gives "", which no row lists, and is refused.
            const std::string target = petFolderOf(included);
            if (target == layer->folder)
                continue;
            const bool allowed = std::find(layer->mayInclude.begin(), layer->mayInclude.end(), target) != layer->mayInclude.end();
            EXPECT_TRUE(allowed) << file << " includes " << included << ", which lies above or beside " << layer->folder;
        }
    }
}

TEST(Layering, DeskFoldersIncludeOnlyDownward)
{
    const fs::path root = PEMMO_SOURCE_DIR;
    for (const auto& file : sourcesUnder(root, "pet/desk")) {
        const std::string folder = deskFolderOf(file);
        const Layer* layer = find(deskLayers(), folder);
        EXPECT_NE(layer, nullptr) << file << " is not in a folder of the desk's layer table";
        if (layer == nullptr)
            continue;
        for (const auto& included : petIncludesOf(root / file)) {
            const std::string target = deskFolderOf(included);
            // An empty target lies outside the desk and is left to the wider table. "desk" itself
            // is in no row's list, so desk/life may use desk/motion but not the coordinator's
            // headers.
            if (target.empty() || target == folder)
                continue;
            const bool allowed = std::find(layer->mayInclude.begin(), layer->mayInclude.end(), target) != layer->mayInclude.end();
            EXPECT_TRUE(allowed) << file << " includes " << included << ", which lies above or beside " << folder;
        }
    }
}
