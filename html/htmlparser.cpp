// The page parser: it reads the page byte by byte in one pass and builds the
// document's lines, elements, title and metas as it goes.
#include "html/htmlparser.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <typeinfo>

#include "archive/archive.h"
#include "core/collection.h"
#include "core/log.h"
#include "core/stream.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "html/htmldiagnostics.h"
#include "html/htmldocument.h"
#include "html/htmlfont.h"
#include "html/htmlimage.h"
#include "html/htmlline.h"
#include "html/htmllinelist.h"
#include "html/htmllink.h"
#include "html/htmlmeta.h"
#include "html/htmltext.h"

namespace {

char lowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

void lowerWord(char* word) {
    for (; *word; ++word) *word = lowerCase(*word);
}

uint16_t packRgb(uint32_t red, uint32_t green, uint32_t blue) { return packColour(red, green, blue); }

// The token reader's bytes. A page held in memory (an archive member, or a
// memory stream itself) is read in place, a block's run at a time, and the
// stream's position is brought to where single-byte reads would have left it
// whenever the reader leaves the run (and when it goes); anything else, and
// the byte that fails, goes through the stream's own read, so the sticky
// status comes out the same.
class tByteReader {
public:
    tByteReader(cStream* aStream, cMemoryStream* aMemory) : stream(aStream), memory(aMemory) {}

    // The memory stream that holds a stream's bytes, or none.
    static cMemoryStream* memoryOf(cStream* stream) {
        if (typeid(*stream) == typeid(cArchiveStream)) return static_cast<cArchiveStream*>(stream)->memberData;
        if (typeid(*stream) == typeid(cMemoryStream)) return static_cast<cMemoryStream*>(stream);
        return nullptr;
    }
    ~tByteReader() { sync(); }
    tByteReader(const tByteReader&) = delete;
    tByteReader& operator=(const tByteReader&) = delete;

    // false when the read failed; the stream's status says why.
    bool next(uint8_t& byte) {
        if (run != runEnd) {
            byte = *run++;
            return true;
        }
        return refill(byte);
    }

    // The run's bytes not read yet (none outside a run), and reading up to `to`.
    const uint8_t* ahead(const uint8_t*& end) const {
        end = runEnd;
        return run;
    }
    void readUpTo(const uint8_t* to) { run = to; }

    // Steps back over the byte just read, as seeking one back would.
    void unread() {
        if (runStart && run > runStart) {
            --run;
            return;
        }
        sync();
        stream->seek(stream->getPos() - 1);
    }

private:
    cStream* stream;
    cMemoryStream* memory;
    const uint8_t* runStart = nullptr;
    const uint8_t* run = nullptr;
    const uint8_t* runEnd = nullptr;
    uint32_t runPosition = 0;  // where runStart lies in the stream

    void sync() {
        if (!runStart) return;
        memory->position = runPosition + static_cast<uint32_t>(run - runStart);
        runStart = run = runEnd = nullptr;
    }

    bool refill(uint8_t& byte) {
        sync();
        if (memory && stream->status == 0 && memory->status == 0 && memory->position < memory->size) {
            const uint32_t index = memory->position / memory->blockSize;
            const uint32_t offset = memory->position % memory->blockSize;
            uint32_t length = memory->blockSize - offset;
            if (length > memory->size - memory->position) length = memory->size - memory->position;
            memory->currentBlock = memory->blocks[index];
            runPosition = memory->position;
            runStart = run = memory->currentBlock + offset;
            runEnd = run + length;
            byte = *run++;
            return true;
        }
        stream->read(&byte, 1);
        return stream->status == 0;
    }
};

}  // namespace

// ---- colours, styles and paths ----

uint16_t parseHexColour(const char* text) {
    uint32_t rgb = 0;
    for (int32_t i = 0; i < 6 && text[i] != '\0'; ++i) {
        char c = text[i];
        uint32_t digit;
        if (isDigit(c))
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            continue;  // lower-case letters too count for nothing, as they always did
        rgb += digit << ((5 - i) * 4);
    }
    return packRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

uint16_t parseRgbColour(const char* text) {
    uint32_t part[3] = {0, 0, 0};
    size_t length = std::strlen(text);
    // "rgb(" is skipped unread and the closing parenthesis dropped, whatever they are.
    if (length > 5) {
        const char* p = text + 4;
        const char* end = text + length - 1;
        for (int32_t i = 0; i < 3 && p < end; ++i) {
            const char* q = p;
            if (*q == '-') ++q;
            uint32_t value = 0;
            // Taken modulo 256 as it is read, so no number is too long.
            while (q < end && isDigit(*q)) value = (value * 10 + static_cast<uint32_t>(*q++ - '0')) % 256;
            part[i] = value;
            while (p < end && *p != ',') ++p;
            if (p < end) ++p;  // the comma
            else break;
        }
    }
    return packRgb(part[0], part[1], part[2]);
}

void parseStyle(const char* text, uint16_t& colour, uint16_t& background, uint32_t* notes) {
    uint32_t noted = 0;
    const char* p = text;
    while (*p != '\0') {
        char name[styleNameLimit + 1];
        int32_t n = 0;
        while (*p != '\0' && *p != ':') {
            if (n < styleNameLimit)
                name[n++] = *p;
            else
                noted |= snNameCut;
            ++p;
        }
        name[n] = '\0';
        if (*p == '\0') {
            // A name without a colon has no value; nothing is set from it.
            noted |= snNoColon;
            break;
        }
        ++p;
        // The character after the colon is skipped unread: it is meant to be a space.
        if (*p != '\0') {
            if (*p != ' ') noted |= snNoSpaceAfterColon;
            ++p;
        }
        char value[styleValueLimit + 1];
        int32_t v = 0;
        while (*p != '\0' && *p != ';') {
            if (v < styleValueLimit)
                value[v++] = *p;
            else
                noted |= snValueCut;
            ++p;
        }
        value[v] = '\0';
        if (*p == ';') {
            ++p;
            // Likewise the character after the semicolon.
            if (*p != '\0') {
                if (*p != ' ') noted |= snNoSpaceAfterSemicolon;
                ++p;
            }
        }
        if (std::strcmp(name, "background-color") == 0)
            background = parseRgbColour(value);
        else if (std::strcmp(name, "color") == 0)
            colour = parseRgbColour(value);
    }
    if (notes) *notes |= noted;
}

const char* resolvePath(const char* value, bool* cut) {
    static char path[pathLimit + 1];
    const char* prefix = "";
    const char* rest = value;
    if (value[0] == '.') {
        // A leading ..\ or ../ : its first three characters go, whatever they
        // are, and relative targets always count from ARTICLES\ otherwise.
        size_t skip = 0;
        while (skip < 3 && rest[skip] != '\0') ++skip;
        rest += skip;
    } else {
        prefix = "ARTICLES\\";
    }
    int written = std::snprintf(path, sizeof path, "%s%s", prefix, rest);
    if (cut) *cut = written > pathLimit;
    return path;
}

// ---- the parser ----

cHtmlParser::cHtmlParser(cHtmlDiagnostics* aDiagnostics) : diagnostics(aDiagnostics) {}

cHtmlParser::~cHtmlParser() {
    destroy(currentLink);
    destroy(currentLine);
}

void cHtmlParser::warn(const char* code, const char* text) {
    if (diagnostics) diagnostics->warning(tokenLine, code, text);
}

void cHtmlParser::pushed(bool ok, const char* what) {
    if (!ok && diagnostics) {
        char text[128];
        std::snprintf(text, sizeof text, "nesting deeper than the %s stack holds (%d entries): the push is dropped", what,
                      static_cast<int>(stackLimit));
        warn("nesting", text);
    }
}

char* cHtmlParser::readToken(cStream* stream, char* buffer) {
    int32_t length = 0;
    bool cut = false;
    buffer[0] = '\0';
    runGoesOn = false;
    tokenLine = lineCount;
    if (pendingNewline) {
        pendingNewline = false;
        tokenLine = lineCount - 1;
        buffer[0] = ' ';
        buffer[1] = '\0';
        return buffer;
    }
    // The page being parsed was looked at once; any other stream each time.
    tByteReader bytes(stream, stream == pageStream ? pageMemory : tByteReader::memoryOf(stream));
    for (;;) {
        // The bytes that only go into the token (neither a line end nor
        // '<' or '>') are taken from the run in one go while the buffer has room.
        const uint8_t* end;
        const uint8_t* from = bytes.ahead(end);
        if (from != end && length < tokenLimit) {
            const uint8_t* p = from;
            const uint8_t* stop = end - from > tokenLimit - length ? from + (tokenLimit - length) : end;
            while (p != stop && *p != 10 && *p != '<' && *p != '>') {
                buffer[length++] = *p <= 32 ? ' ' : static_cast<char>(*p);
                ++p;
            }
            bytes.readUpTo(p);
        }
        uint8_t byte = 0;
        if (!bytes.next(byte)) {
            endOfInput = true;
            break;
        }
        if (byte == 10) {
            pendingNewline = true;
            ++lineCount;
            break;
        }
        if (byte == '<') {
            if (length > 0 || cut) {
                bytes.unread();
                break;
            }
            buffer[length++] = '<';
            continue;
        }
        // A text run that fills the buffer goes on as the next token, which
        // begins with this byte.
        if (length >= tokenLimit && buffer[0] != '<') {
            bytes.unread();
            runGoesOn = true;
            break;
        }
        char c = byte <= 32 ? ' ' : static_cast<char>(byte);
        // Past the buffer's limit a tag goes on being read, but its bytes are dropped.
        if (length < tokenLimit)
            buffer[length++] = c;
        else
            cut = true;
        if (byte == '>') break;
    }
    buffer[length] = '\0';
    if (cut && diagnostics) {
        char text[96];
        std::snprintf(text, sizeof text, "token longer than %d characters: the rest of it is dropped",
                      static_cast<int>(tokenLimit));
        warn("token-long", text);
    }
    if (length == 0 && pendingNewline) {
        pendingNewline = false;
        buffer[0] = ' ';
        buffer[1] = '\0';
    }
    return buffer;
}

char* cHtmlParser::nextWord(char* p) {
    if (!p || done) return nullptr;
    separatorAfter = false;
    separatorBefore = false;
    char* word = p;
    int32_t length = 0;
    bool quoted = false;
    bool capitals = false;
    for (;; ++p) {
        if (length > 0 && !tagMode) {
            // Inside a word of text only the end, a blank or a '>' stops it.
            while (*p != '\0' && *p != ' ' && *p != '>') {
                if (isUpper(*p)) capitals = true;
                ++length;
                ++p;
            }
        }
        char c = *p;
        if (c == '\0') {
            if (length == 0) return nullptr;
            done = true;
            wordQuoted = quoted;
            wordHadCapitals = capitals;
            // At the end of the token even a quoted word is lower-cased: a
            // quote that is not closed before the token ends does not protect.
            if (lowerCaseMode) lowerWord(word);
            return word;
        }
        if (length == 0 && c == '<') {
            word = p + 1;
            continue;
        }
        if (tagMode && !quoted && c == '"' && length == 0) {
            quoted = true;
            word = p + 1;
            continue;
        }
        // A ">" separates in text too, so it is never shown ("a > b" reads a, b).
        bool separator = c == '>' || (c == ' ' && !quoted) || (tagMode && c == '=') || (tagMode && quoted && c == '"');
        if (separator) {
            if (length > 0) {
                *p = '\0';
                separatorAfter = true;
                wordQuoted = quoted;
                wordHadCapitals = capitals;
                if (lowerCaseMode && !quoted) lowerWord(word);
                return word;
            }
            separatorBefore = true;
            word = p + 1;
            continue;
        }
        if (isUpper(c)) capitals = true;
        ++length;
    }
}

char* cHtmlParser::following(char* word) { return nextWord(word + std::strlen(word) + 1); }

void cHtmlParser::addSpace() { currentLine->insert(new cHtmlText(" ", currentFont, textColour, currentLink)); }

void cHtmlParser::addText(const char* word) {
    currentLine->insert(new cHtmlText(word, currentFont, textColour, currentLink));
}

bool cHtmlParser::repeatsLastLine(uint8_t align, uint16_t background) {
    cCollection* lines = document->lines;
    if (currentLine->count != 1 || lines->count == 0) return false;
    auto* space = currentLine->at<cHtmlElement>(0);
    auto* last = lines->at<cHtmlLine>(lines->count - 1);
    if (!isSpaceElement(space) || last->alignment != align || last->background != background ||
        last->elements->count != 1)
        return false;
    auto* before = last->elements->at<cHtmlElement>(0);
    if (!isSpaceElement(before)) return false;
    auto* a = static_cast<cHtmlText*>(space);
    auto* b = static_cast<cHtmlText*>(before);
    if (a->font != b->font || a->colour != b->colour || (a->link == nullptr) != (b->link == nullptr)) return false;
    return !a->link || std::strcmp(a->link->href, b->link->href) == 0;
}

void cHtmlParser::closeLine(bool filled, uint8_t align, uint16_t background) {
    // A line closed empty gets one space, so that it keeps the height of a row.
    if (filled && currentLine->count == 0) addSpace();
    // The same line of one space as the one before it (empty paragraphs or
    // breaks in a row) is that line again, at one more place.
    if (repeatsLastLine(align, background)) {
        currentLine->disposeAll();
        static_cast<cHtmlLineList*>(document->lines)->repeatLast();
        return;
    }
    cCollection* elements = currentLine;
    currentLine = nullptr;
    document->lines->insert(new cHtmlLine(elements, align, background));
    currentLine = new cCollection(5, 5);
}

void cHtmlParser::textRun(char* token) {
    if (token[0] == ' ' && token[1] == '\0' && currentLine->count > 0) addSpace();
    for (char* word = nextWord(token); word; word = following(word)) {
        if (separatorBefore) addSpace();
        addText(word);
        if (separatorAfter) addSpace();
    }
}

void cHtmlParser::textToken(char* token) {
    if (runGoesOn) {
        // A run cut at the buffer's limit: the word it ends in may go on in
        // the next token, so it is held back and joined to what follows.
        // The held word grows by appending, so a word of any length costs
        // its length.
        char* last = nullptr;
        for (char* p = token; *p; ++p)
            if (*p == ' ' || *p == '>') last = p;
        if (!last) {
            held += token;
            return;
        }
        std::string tail(last + 1);
        last[1] = '\0';
        if (held.empty()) {
            textRun(token);
        } else {
            std::string run = std::move(held);
            run += token;
            textRun(run.data());
        }
        held = std::move(tail);
        return;
    }
    if (held.empty()) {
        textRun(token);
        return;
    }
    std::string run = std::move(held);
    held.clear();
    run += token;
    textRun(run.data());
}

void cHtmlParser::releaseHeld() {
    if (held.empty()) return;
    std::string run;
    run.swap(held);
    tagMode = false;
    lowerCaseMode = false;
    done = false;
    textRun(run.data());
}

void cHtmlParser::checkHexColour(const char* value, bool quoted) {
    if (!diagnostics || value[0] != '#') return;
    if (!quoted && wordHadCapitals) {
        warn("colour-unquoted", "colour written in capitals but not quoted: it is read in lower case, whose letters count for nothing");
        return;
    }
    for (const char* p = value + 1; *p && p < value + 7; ++p)
        if (*p >= 'a' && *p <= 'f') {
            warn("colour-lowercase", "colour with lower-case hex letters: only 0-9 and A-F count");
            return;
        }
}

void cHtmlParser::styleNotes(uint32_t notes) {
    if (!diagnostics) return;
    if (notes & snNoSpaceAfterColon)
        warn("style-colon-space", "style declaration without a space after its colon: the character there is skipped");
    if (notes & snNoSpaceAfterSemicolon)
        warn("style-semicolon-space",
             "style declaration without a space after its semicolon: the character there is skipped");
    if (notes & snNameCut) warn("style-name-long", "style name longer than 19 characters is cut");
    if (notes & snValueCut) warn("style-value-long", "style value longer than 23 characters is cut");
    if (notes & snNoColon) warn("style-no-colon", "style declaration without a colon is ignored");
}

const char* cHtmlParser::resolved(const char* value) {
    bool cut = false;
    const char* path = resolvePath(value, &cut);
    if (cut) warn("path-long", "path longer than 79 characters is cut");
    return path;
}

void cHtmlParser::tagBody(char* name) {
    forAttributes(name, {"style", "link"}, [&](int which, char* value) {
        if (which == 0) {
            uint32_t notes = 0;
            parseStyle(value, textColour, pageBackground, &notes);
            styleNotes(notes);
            backgroundStack.items[0] = pageBackground;
        } else {
            if (!wordQuoted) warn("link-unquoted", "link colour not quoted: it is read in lower case, whose letters count for nothing");
            else checkHexColour(value, true);
            linkColour = parseHexColour(value + 1);
        }
    });
}

void cHtmlParser::tagImage(char* name) {
    char path[pathLimit + 1];
    bool haveSource = false;
    // alt takes its value and nothing is done with it.
    forAttributes(name, {"src", "alt"}, [&](int which, char* value) {
        if (which != 0) return;
        // Pictures have their slashes turned round; link targets do not.
        for (char* c = value; *c; ++c)
            if (*c == '/') *c = '\\';
        std::strcpy(path, resolved(value));
        haveSource = true;
    });
    // A picture without a source is left out: there is nothing to load.
    if (!haveSource) {
        warn("img-no-src", "img without src is left out");
        return;
    }
    if (diagnostics && !diagnostics->picture(tokenLine, path)) return;
    currentLine->insert(new cHtmlImage(loadPicture(path), currentLink));
}

cImage* cHtmlParser::loadPicture(const char* path) {
    for (const tLoadedPicture& loaded : loadedPictures)
        if (loaded.path == path) return new cImage(loaded.image->width, loaded.image->height, loaded.image->pixels);
    auto* image = new cImage(path);
    // Only a picture that loaded is kept: one whose member is missing ends
    // the program each time it is asked for, as it always did.
    if (loadedPictures.size() < pictureCacheEntries) loadedPictures.push_back({path, image});
    return image;
}

void cHtmlParser::tagAnchor(char* name) {
    bool haveTarget = false;
    forAttributes(name, {"href"}, [&](int, char* value) {
        destroy(currentLink);
        currentLink = new cHtmlLink(resolved(value));
        haveTarget = true;
        if (diagnostics) diagnostics->link(tokenLine, currentLink->href);
    });
    pushed(fontStack.push(currentFont), "font");
    pushed(colourStack.push(textColour), "colour");
    if (haveTarget) {
        textColour = linkColour;
        currentFont = linkFont;
    } else {
        // An anchor without a target ends any open link and leaves the text as
        // it is; it still pushes, so that its /a pops what it pushed.
        destroy(currentLink);
        currentLink = nullptr;
        warn("a-no-href", "a without href links nothing");
    }
}

void cHtmlParser::tagEndAnchor() {
    destroy(currentLink);
    currentLink = nullptr;
    colourStack.pop(textColour);
    fontStack.pop(currentFont);
}

void cHtmlParser::tagFont(char* name) {
    forAttributes(name, {"color"}, [&](int, char* value) {
        pushed(colourStack.push(textColour), "colour");
        if (value[0] == '#') {
            checkHexColour(value, wordQuoted);
            textColour = parseHexColour(value + 1);
        }
    });
}

void cHtmlParser::tagParagraph(char* name) {
    // The line before a paragraph is banded in the page background, not in
    // the background of an enclosing paragraph.
    closeLine(true, alignment, pageBackground);
    pushed(alignmentStack.push(alignment), "alignment");
    uint16_t colour = textColour;
    uint16_t background = pageBackground;
    forAttributes(name, {"style", "align"}, [&](int which, char* value) {
        if (which == 0) {
            uint32_t notes = 0;
            parseStyle(value, colour, background, &notes);
            styleNotes(notes);
        } else if (std::strcmp(value, "center") == 0) {
            alignment = 3;
        } else if (std::strcmp(value, "left") == 0) {
            alignment = 1;
        } else if (std::strcmp(value, "right") == 0) {
            alignment = 2;
        }
    });
    pushed(backgroundStack.push(background), "background");
    pushed(colourStack.push(textColour), "colour");
    textColour = colour;
}

void cHtmlParser::tagEndParagraph() {
    // The bottom entry is the page background and is never popped.
    uint16_t background = pageBackground;
    backgroundStack.pop(background);
    closeLine(true, alignment, background);
    alignmentStack.pop(alignment);
    colourStack.pop(textColour);
}

void cHtmlParser::tagEndTitle() {
    cCollection* elements = currentLine;
    currentLine = nullptr;
    auto* line = new cHtmlLine(elements, alignment, pageBackground);
    if (fullTitleLength(line) > maxTitleLength) warn("title-long", "title longer than 127 characters is cut");
    freeString(document->title);
    document->title = joinTitle(line);
    // The title's pictures go with it: none of them may be copied later.
    loadedPictures.clear();
    destroy(line);
    currentLine = new cCollection(5, 5);
}

void cHtmlParser::tagMeta(char* name) {
    char* metaName = nullptr;
    char* metaContent = nullptr;
    forAttributes(name, {"name", "content"}, [&](int which, char* value) {
        char*& target = which == 0 ? metaName : metaContent;
        freeString(target);
        target = newString(value);
    });
    document->metas->insert(new cHtmlMeta(metaName, metaContent));
}

void cHtmlParser::tag(char* name) {
    if (std::strcmp(name, "body") == 0) {
        tagBody(name);
    } else if (std::strcmp(name, "image") == 0 || std::strcmp(name, "img") == 0) {
        tagImage(name);
    } else if (std::strcmp(name, "a") == 0) {
        tagAnchor(name);
    } else if (std::strcmp(name, "/a") == 0) {
        tagEndAnchor();
    } else if (std::strcmp(name, "font") == 0) {
        tagFont(name);
    } else if (std::strcmp(name, "/font") == 0) {
        colourStack.pop(textColour);
    } else if (std::strcmp(name, "p") == 0) {
        tagParagraph(name);
    } else if (std::strcmp(name, "/p") == 0) {
        tagEndParagraph();
    } else if (std::strcmp(name, "title") == 0) {
        // Nothing: the title is what stands before /title.
    } else if (std::strcmp(name, "/title") == 0) {
        tagEndTitle();
    } else if (std::strcmp(name, "meta") == 0) {
        tagMeta(name);
    } else if (std::strcmp(name, "br") == 0) {
        closeLine(true, alignment, backgroundStack.top());
    } else if (std::strcmp(name, "br/") == 0) {
        // Kept as it always was: "br/" is a tag of another name.
        warn("br-slash", "br/ breaks nothing: write <br> or <br />");
    }
}

void cHtmlParser::parse(cHtmlDocument* aDocument, const char* path, cStream* stream) {
    document = aDocument;
    textColour = 0x0000;
    pageBackground = 0xFFFF;
    linkColour = 0x001F;
    alignment = 1;
    destroy(currentLink);
    currentLink = nullptr;
    currentFont = htmlFont;
    linkFont = htmlFont ? findFont(htmlFont->name, htmlFont->height, fsUnderlined) : nullptr;
    fontStack = {};
    colourStack = {};
    alignmentStack = {};
    backgroundStack = {};
    backgroundStack.push(pageBackground);
    backgroundStack.floor = 1;
    endOfInput = false;
    pendingNewline = false;
    lineCount = 1;
    tokenLine = 1;
    runGoesOn = false;
    held.clear();
    loadedPictures.clear();

    if (stream->status != 0) {
        destroy(stream);
        reportFatal("Can't open HTML document: ", path);
    }
    document->metas = new cCollection(10, 10);
    document->lines = new cHtmlLineList(100, 100);
    destroy(currentLine);
    currentLine = new cCollection(5, 5);

    pageStream = stream;
    pageMemory = tByteReader::memoryOf(stream);
    char token[tokenLimit + 1];
    for (;;) {
        readToken(stream, token);
        tagMode = false;
        done = false;
        if (endOfInput && token[0] == '\0') break;
        if (token[0] == '<') {
            releaseHeld();
            done = false;
            lowerCaseMode = true;
            tagMode = true;
            char* name = nextWord(token);
            if (name) tag(name);
        } else {
            lowerCaseMode = false;
            textToken(token);
        }
        if (endOfInput) break;
    }
    releaseHeld();

    // The end of the page: a line still holding elements is kept, unfilled.
    if (currentLine->count > 0) closeLine(false, alignment, backgroundStack.top());
    destroy(currentLine);
    currentLine = nullptr;
    destroy(currentLink);
    currentLink = nullptr;
    pendingNewline = false;
    loadedPictures.clear();
    pageStream = nullptr;
    pageMemory = nullptr;
    destroy(stream);
    document->background = pageBackground;
}
