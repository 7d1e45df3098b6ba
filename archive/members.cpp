// The members the reader opens by name.
#include "archive/members.h"

// Constant tables pair the path of each font, cursor, picture and page with a label, and for fonts
// two numbers as well. Both 11 rows share the label Sans Serif, so only the path and the last
// number tell them apart.
const tFontMember fontMembers[4] = {
    {"FONTS\\bgoth25b.sft", "Bank Gothic", 25, 2},
    {"FONTS\\sanss11.sft", "Sans Serif", 11, 0},
    {"FONTS\\sanssb11.sft", "Sans Serif", 11, 2},
    {"FONTS\\system16.sft", "System", 16, 0},
};

// The bound is written out: a third row without raising it does not compile, and a row removed
// without lowering it leaves a zero-filled element at the end.
const tCursorMember cursorMembers[2] = {
    {"CURSORS\\defhand.cur", "Hand"},
    {"CURSORS\\defnorm.cur", "Normal"},
};

// Labels repeat within a button's pair, so only the path identifies a row. Backslashes stay
// doubled: a single one before but1p would become a backspace character.
const tNamedMember pictureMembers[19] = {
    {"IMAGES\\logo.bmp", "the loading screen"},
    {"IMAGES\\desktop.bmp", "the desktop"},
    {"IMAGES\\bar.bmp", "the browser's title bar"},
    {"IMAGES\\but1p.bmp", "menu button 1"},
    {"IMAGES\\but1a.bmp", "menu button 1"},
    {"IMAGES\\but2p.bmp", "menu button 2"},
    {"IMAGES\\but2a.bmp", "menu button 2"},
    {"IMAGES\\but3p.bmp", "menu button 3"},
    {"IMAGES\\but3a.bmp", "menu button 3"},
    {"IMAGES\\but4p.bmp", "menu button 4"},
    {"IMAGES\\but4a.bmp", "menu button 4"},
    {"IMAGES\\but5p.bmp", "menu button 5"},
    {"IMAGES\\but5a.bmp", "menu button 5"},
    {"IMAGES\\tomain.bmp", "the to-main button"},
    {"IMAGES\\tomaina.bmp", "the to-main button"},
    {"IMAGES\\back.bmp", "the back button"},
    {"IMAGES\\backa.bmp", "the back button"},
    {"IMAGES\\forward.bmp", "the forward button"},
    {"IMAGES\\forwarda.bmp", "the forward button"},
};

// Rows go in pairs, contents page then first page: iviews has indexes 4 and 5.
const tNamedMember sectionPages[8] = {
    {"ARTICLES\\blank2.htm", "contents page of the editor section"},
    {"ARTICLES\\editor.htm", "first page of the editor section"},
    {"ARTICLES\\articles.htm", "contents page of the articles section"},
    {"ARTICLES\\article.#00", "first page of the articles section"},
    {"ARTICLES\\iviews.htm", "contents page of the iviews section"},
    {"ARTICLES\\iview.#00", "first page of the iviews section"},
    {"ARTICLES\\blank.htm", "contents page of the chartz section"},
    {"ARTICLES\\chartz.htm", "first page of the chartz section"},
};
