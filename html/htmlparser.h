// The page parser: a token reader, a word splitter and the interpreter of the
// small tag set, with the colour, font, alignment and background stacks.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class cCollection;
class cHtmlDiagnostics;
class cHtmlDocument;
class cHtmlLink;
class cImage;
class cMemoryStream;
class cStream;
struct cFont;

// Fixed sizes of the parser's buffers; longer input is cut, never overrun.
constexpr int32_t tokenLimit = 512;
constexpr int32_t styleNameLimit = 19;
constexpr int32_t styleValueLimit = 23;
constexpr int32_t pathLimit = 79;
constexpr int32_t stackLimit = 8;

// Hex digits "RRGGBB" (at most 6, capitals only count) as a 5-6-5 pixel.
uint16_t parseHexColour(const char* text);
// "rgb(r,g,b)" as a 5-6-5 pixel.
uint16_t parseRgbColour(const char* text);

// What parseStyle and resolvePath noticed, for the diagnostics.
enum : uint32_t {
    snNoSpaceAfterColon = 1,
    snNoSpaceAfterSemicolon = 2,
    snNameCut = 4,
    snValueCut = 8,
    snNoColon = 16,
};
// Declarations "name: value; name: value" setting colour and background.
void parseStyle(const char* text, uint16_t& colour, uint16_t& background, uint32_t* notes = nullptr);
// The archive path a src or href value names, in one shared buffer of
// pathLimit + 1 bytes that the caller copies at once. cut tells whether it was cut.
const char* resolvePath(const char* value, bool* cut = nullptr);

// A stack of stackLimit entries: a push onto a full stack is dropped, a pop
// from an empty one leaves the value as it was.
template <class T>
struct tHtmlStack {
    T items[stackLimit] = {};
    int32_t count = 0;
    // The lowest entries that a pop never takes (the page background's entry).
    int32_t floor = 0;

    bool push(T value) {
        if (count >= stackLimit) return false;
        items[count++] = value;
        return true;
    }
    void pop(T& value) {
        if (count > floor) {
            value = items[--count];
        } else if (count > 0) {
            value = items[count - 1];
        }
    }
    T top() const { return count > 0 ? items[count - 1] : T{}; }
};

class cHtmlParser {
public:
    explicit cHtmlParser(cHtmlDiagnostics* aDiagnostics = nullptr);
    ~cHtmlParser();
    cHtmlParser(const cHtmlParser&) = delete;
    cHtmlParser& operator=(const cHtmlParser&) = delete;

    // Reader flags.
    bool pendingNewline = false;
    bool endOfInput = false;
    // Splitter flags: done and the two separator results; tag and lower-case
    // mode are set by the caller.
    bool done = false;
    bool separatorAfter = false;
    bool separatorBefore = false;
    bool tagMode = false;
    bool lowerCaseMode = false;
    // Only for the diagnostics: how the last word was written.
    bool wordQuoted = false;
    bool wordHadCapitals = false;

    // The last token is a text run that filled the buffer, and the run goes
    // on in the next token.
    bool runGoesOn = false;

    // Line of the page (from 1) on which the last token began.
    int32_t tokenLine = 1;

    // The next token into buffer (tokenLimit + 1 bytes); returns buffer.
    char* readToken(cStream* stream, char* buffer);
    // The next word at or after p, terminated in place, or none.
    char* nextWord(char* p);

    // Fills document from stream, then deletes the stream.
    void parse(cHtmlDocument* document, const char* path, cStream* stream);

private:
    cHtmlDiagnostics* diagnostics;
    cHtmlDocument* document = nullptr;
    int32_t lineCount = 1;

    uint16_t textColour = 0x0000;
    uint16_t pageBackground = 0xFFFF;
    uint16_t linkColour = 0x001F;
    uint8_t alignment = 1;
    cHtmlLink* currentLink = nullptr;
    const cFont* currentFont = nullptr;
    const cFont* linkFont = nullptr;
    cCollection* currentLine = nullptr;
    // The end of a text run cut at the buffer's limit, from its last blank or
    // '>' on: the start of a word that the next token may go on with.
    std::string held;
    // The stream parse() reads, and the memory that holds its bytes (or none),
    // for the length of the parse.
    cStream* pageStream = nullptr;
    cMemoryStream* pageMemory = nullptr;

    // The pictures this page has loaded so far, by the path they were loaded
    // from: a page that shows one picture many times decodes it once, and
    // each further element gets a copy of the first one's picture (which the
    // document holds for as long as the parse lasts). Kept for one parse
    // only and for up to pictureCacheEntries pictures.
    struct tLoadedPicture {
        std::string path;
        const cImage* image = nullptr;  // the first element's
    };
    static constexpr size_t pictureCacheEntries = 64;
    std::vector<tLoadedPicture> loadedPictures;
    cImage* loadPicture(const char* path);

    tHtmlStack<const cFont*> fontStack;
    tHtmlStack<uint16_t> colourStack;
    tHtmlStack<uint16_t> backgroundStack;
    tHtmlStack<uint8_t> alignmentStack;

    char* following(char* word);
    // Walks a tag's attributes: for a word that is one of `names` the next word
    // is its value, and act(index of the name, value) runs; any other word is
    // skipped by itself. A name that is the tag's last word has no value.
    template <class tAct>
    void forAttributes(char* name, std::initializer_list<const char*> names, tAct&& act) {
        for (char* attribute = following(name); attribute;) {
            int which = 0;
            for (const char* n : names) {
                if (std::strcmp(attribute, n) == 0) break;
                ++which;
            }
            if (which == static_cast<int>(names.size())) {
                attribute = following(attribute);
                continue;
            }
            char* value = following(attribute);
            if (!value) break;
            act(which, value);
            attribute = following(value);
        }
    }
    void warn(const char* code, const char* text);
    void pushed(bool ok, const char* what);
    void checkHexColour(const char* value, bool quoted);
    void styleNotes(uint32_t notes);
    const char* resolved(const char* value);

    void addSpace();
    void addText(const char* word);
    // currentLine is one space, and the document's last line is the same.
    bool repeatsLastLine(uint8_t align, uint16_t background);
    void closeLine(bool filled, uint8_t align, uint16_t background);
    void textRun(char* token);
    // A text token, joined to the word held back from a run cut before it.
    void textToken(char* token);
    // The held word, as the text it is, before a tag and at the page's end.
    void releaseHeld();
    void tag(char* name);

    void tagBody(char* name);
    void tagImage(char* name);
    void tagAnchor(char* name);
    void tagEndAnchor();
    void tagFont(char* name);
    void tagParagraph(char* name);
    void tagEndParagraph();
    void tagEndTitle();
    void tagMeta(char* name);
};
