// Pages for tests: an archive with the page font and a few pictures, parsed by
// the reader's own parser, and a compact text form of the JSON that the page
// dump prints.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"

namespace htmltest {

// "System" 16 style 0: every character is 8 pixels wide (the code-0 glyph),
// the space 4.
std::string systemFont();
constexpr int charWidth = 8;
constexpr int spaceWidth = 4;

// The font, "IMAGES\pic.bmp" (4 x 3), "ARTICLES\pic.bmp" (2 x 2) and
// "IMAGES\big.bmp" (40 x 30), then the given members.
std::vector<fixture::tMember> pageMembers(const std::vector<fixture::tMember>& pages);

// Loads the page font from the current archive and sets htmlFont; frees the
// registry again on destruction.
class tPageFont {
public:
    tPageFont();
    ~tPageFont();
};

// The dump's JSON in a form that reads well in a table:
//   "title=T; meta(name,content); page=XXXX; LINE | LINE"
// where a line is "[<r>|<c>] [<bg=XXXX>] ELEMENT ELEMENT ..." and an element
// is a word, "_" for a space element, or "[WxH]" for a picture, followed by
// {colour,u,->link} for what differs from black plain text without link.
// Parts that have their default value are left out. A JSON error gives
// "bad json: ..." instead.
std::string compact(const std::string& json);

// Parses member `name` of the current archive and returns compact(dump).
std::string parseCompact(const char* name);

}  // namespace htmltest
