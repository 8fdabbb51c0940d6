// The picture types the desktop entry offers to open are exactly those the program reads, as the
// desktop's shared MIME database names them.

#include "engine/formats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

using TypeSet = std::set<std::string>;

/// The MimeType key of the desktop entry.
TypeSet desktopEntryTypes()
{
    std::ifstream entry(BRV_DESKTOP_FILE);
    TypeSet types;
    for (std::string line; std::getline(entry, line);) {
        if (line.rfind("MimeType=", 0) == 0) {
            std::istringstream list(line.substr(9));
            for (std::string type; std::getline(list, type, ';');) {
                types.insert(type);
            }
        }
    }
    return types;
}

/// Picture types ("image/...") of the shared MIME database whose file names the program takes:
/// those with a glob "*.ext" for an extension of the format table.
TypeSet pictureTypesRead()
{
    // Lines of globs2 are "weight:type:glob[:flags]".
    std::ifstream globs("/usr/share/mime/globs2");
    TypeSet types;
    for (std::string line; std::getline(globs, line);) {
        std::istringstream fields(line);
        std::string weight, type, glob;
        if (line.empty() || line[0] == '#' || !std::getline(fields, weight, ':') ||
            !std::getline(fields, type, ':') || !std::getline(fields, glob, ':')) {
            continue;
        }
        if (type.rfind("image/", 0) == 0 && glob.rfind("*.", 0) == 0 &&
            supportedFormats().count(glob.substr(2)) != 0) {
            types.insert(type);
        }
    }
    return types;
}

std::string listed(const TypeSet& types)
{
    std::string text;
    for (const std::string& type : types) {
        text += type + ' ';
    }
    return text;
}

} // namespace

TEST(DesktopEntryTypes, AreThePictureTypesTheProgramReads)
{
    const TypeSet offered = desktopEntryTypes();
    const TypeSet read = pictureTypesRead();
    ASSERT_FALSE(read.empty()) << "no shared MIME database at /usr/share/mime/globs2";

    TypeSet notRead;
    TypeSet notOffered;
    for (const std::string& type : offered) {
        if (read.count(type) == 0) {
            notRead.insert(type);
        }
    }
    for (const std::string& type : read) {
        if (offered.count(type) == 0) {
            notOffered.insert(type);
        }
    }
    EXPECT_TRUE(notRead.empty()) << "offered, but no extension of theirs is read: "
                                 << listed(notRead);
    EXPECT_TRUE(notOffered.empty()) << "read, but not offered: " << listed(notOffered);
}
