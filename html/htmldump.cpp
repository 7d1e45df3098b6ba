// The JSON form of a parsed page.
#include "html/htmldump.h"

#include "core/collection.h"
#include "graphics/font.h"
#include "html/htmldocument.h"
#include "html/htmlline.h"
#include "html/htmllink.h"
#include "html/htmlmeta.h"
#include "html/htmltext.h"
#include "html/htmlview.h"

namespace {

// Appends the text as a JSON string. A null pointer becomes the bare word null, so a reader can
// tell a missing text from an empty one, which comes out as two quotes.
void putText(std::string& out, const char* text) {
    if (!text) {
        out += "null";
        return;
    }
    static const char hex[] = "0123456789abcdef";
    out += '"';
    // Read as unsigned, so that bytes from 0x80 on compare as 128 to 255 and shift down without a
    // sign.
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned char c = *p;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            // Controls, C1 ones among them, as escapes: the JSON says the
            // same and a terminal showing it takes none of them as a command.
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Latin-1 to UTF-8.
            out += static_cast<char>(0xC0 | (c >> 6));
            // Only 0xA0 to 0xFF get here, so two bytes are enough: 0xE9 gives 0xC3 and then 0xA9.
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out += '"';
}

// Widening to long long makes the byte-sized fields print as digits: an alignment of 3 is written
// as 3, not as the character with code 3.
void putNumber(std::string& out, long long value) { out += std::to_string(value); }

// Writes one element as an object. Text carries its font and colour, other kinds only their size,
// and both branches leave the object open for the link that ends it.
void putElement(std::string& out, cHtmlElement* element) {
    const char* link = element->link ? element->link->href : nullptr;
    if (element->kind == hkText) {
        // The cast rests on kind alone, so hkText may be set only on a cHtmlText.
        auto* text = static_cast<cHtmlText*>(element);
        out += "{\"kind\": \"text\", \"text\": ";
        putText(out, text->text);
        out += ", \"font\": ";
        // An element without a font gets a null name here and style 0 below.
        putText(out, text->font ? text->font->name : nullptr);
        out += ", \"height\": ";
        putNumber(out, element->height);
        out += ", \"style\": ";
        putNumber(out, text->font ? text->font->style : 0);
        out += ", \"colour\": ";
        putNumber(out, text->colour);
        out += ", \"width\": ";
        putNumber(out, element->width);
    } else {
        out += element->kind == hkImage ? "{\"kind\": \"image\"" : "{\"kind\": \"other\"";
        out += ", \"width\": ";
        putNumber(out, element->width);
        out += ", \"height\": ";
        putNumber(out, element->height);
    }
    out += ", \"link\": ";
    putText(out, link);
    out += '}';
}

// Starts with a comma because it continues the line's object, right after its elements array.
void putRows(std::string& out, const std::vector<cHtmlRow>& rows) {
    out += ", \"rows\": [";
    for (size_t r = 0; r < rows.size(); ++r) {
        const cHtmlRow& row = rows[r];
        out += r ? ", " : "";
        out += "{\"top\": ";
        putNumber(out, row.top);
        out += ", \"x\": ";
        putNumber(out, row.x);
        out += ", \"width\": ";
        putNumber(out, row.width);
        out += ", \"height\": ";
        putNumber(out, row.height);
        out += ", \"elements\": [";
        // A row holds neighbouring elements, so a first index and a count describe it: first 4 and
        // count 3 give 4, 5, 6.
        for (int32_t k = 0; k < row.count; ++k) {
            out += k ? ", " : "";
            putNumber(out, row.first + k);
        }
        out += "]}";
    }
    out += "]";
}

// The document, and with a view its layout too.
std::string documentJson(cHtmlDocument* document, bool pretty, cHtmlView* view) {
    // Without pretty these are all empty, so one code path serves both forms; the spaces after
    // colons and commas stay in either.
    const char* nl = pretty ? "\n" : "";
    const char* in1 = pretty ? "  " : "";
    const char* in2 = pretty ? "    " : "";
    const char* in3 = pretty ? "      " : "";
    std::string out = "{";
    out += nl;
    out += in1;
    out += "\"title\": ";
    putText(out, document->title);
    out += ", \"background\": ";
    putNumber(out, document->background);
    if (view) {
        out += ", \"height\": ";
        putNumber(out, view->documentHeight());
    }
    out += ",";
    out += nl;
    out += in1;
    out += "\"metas\": [";
    cCollection* metas = document->metas;
    for (int32_t i = 0; metas && i < metas->count; ++i) {
        auto* meta = metas->at<cHtmlMeta>(i);
        // The separator goes before every item but the first, as JSON allows no comma after the
        // last.
        out += i ? "," : "";
        out += nl;
        out += in2;
        out += "{\"name\": ";
        putText(out, meta->metaName);
        out += ", \"content\": ";
        putText(out, meta->metaContent);
        out += "}";
    }
    out += "],";
    out += nl;
    out += in1;
    out += "\"lines\": [";
    cCollection* lines = document->lines;
    for (int32_t i = 0; lines && i < lines->count; ++i) {
        auto* line = lines->at<cHtmlLine>(i);
        out += i ? "," : "";
        out += nl;
        out += in2;
        out += "{\"align\": ";
        putNumber(out, line->alignment);
        out += ", \"background\": ";
        putNumber(out, line->background);
        out += ", \"width\": ";
        putNumber(out, line->width);
        out += ", \"height\": ";
        putNumber(out, line->height);
        out += ", \"elements\": [";
        for (int32_t j = 0; j < line->elements->count; ++j) {
            out += j ? "," : "";
            out += nl;
            out += in3;
            putElement(out, line->elements->at<cHtmlElement>(j));
        }
        out += "]";
        // Rows are asked for by index, not by line object, since one line may stand at several
        // places of the page.
        if (view) putRows(out, view->lineRows(i));
        out += "}";
    }
    out += "]";
    out += nl;
    out += "}";
    out += nl;
    return out;
}

}  // namespace

std::string htmlDocumentJson(cHtmlDocument* document, bool pretty) { return documentJson(document, pretty, nullptr); }

// Taking the document from the view keeps the line indices in step with those lineRows expects.
std::string htmlLayoutJson(cHtmlView* view, bool pretty) { return documentJson(view->document, pretty, view); }
