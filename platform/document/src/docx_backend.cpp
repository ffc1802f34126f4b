// The .docx backend and the one-pass substitution (see document.h).
#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

#include "tvx/document/document.h"
#include "tvx/ini/ini.h"

namespace tvx::document {

// Turns a .docx template held in memory into a filled copy, and applies the same one-pass matching
// to plain strings. DocxBackend keeps the template's bytes, its parsed document part and the
// collected calls; SaveAs copies the parsed part, and ApplyCalls runs the calls over the copy. For
// each paragraph CollectPieces joins the text elements into one string, FindMatches asks
// MarkerMatcher for the marker places, and SubstituteParagraph maps those places back to the
// elements. The new part then replaces the old one in an in-memory package, which is written out
// last. CreateFromTemplate must succeed before ReplaceAll or SaveAs has any effect.
std::string_view DocumentStatusText(DocumentStatus status) {
    switch (status) {
        case DocumentStatus::Ok: return "ok";
        case DocumentStatus::TemplateUnreadable: return "the template cannot be read";
        case DocumentStatus::NotADocument: return "the template is not a word-processing document";
        case DocumentStatus::NoDocument: return "no document was made from a template";
        case DocumentStatus::SaveFailed: return "the document could not be written";
    }
    // Reached only by a value outside the enum. With no default label in the switch, a compiler
    // can still warn when a new status has no text.
    return "unknown";
}

namespace {

// The document part of a package, and the most of it this layer reads.
constexpr const char* kDocxDocumentPart = "word/document.xml";
// 268,435,456 bytes. ReadDocumentPart compares the size the package states with this before it
// allocates the buffer.
constexpr zip_uint64_t kDocxLargestPart = 256u * 1024u * 1024u;
constexpr std::string_view kDocxMainNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// parse_ws_pcdata keeps text elements that hold nothing but spaces, which the parser would
// otherwise drop, joining words of neighbouring runs. parse_declaration keeps the XML declaration,
// so it is written back with the part.
constexpr unsigned kDocxParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;

// Folds ASCII letters only and ignores the locale. Bytes from 0x80 up pass unchanged, so the bytes
// of a multi-byte UTF-8 character are compared exactly.
char DocxFoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes of non-ASCII characters are not word bytes, so a marker directly after "√" still counts as
// a whole word.
bool DocxIsWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The markers of the calls, the first call of each (letters compared
// without regard to case), looked up by their first byte.
class MarkerMatcher {
public:
    // Keeps pointers to the elements of `calls`, so that vector must outlive the matcher and must
    // not grow or shrink meanwhile. Empty markers are skipped: they would match everywhere with
    // length 0, and FindMatches would never advance.
    explicit MarkerMatcher(const std::vector<Replacement>& calls) {
        std::vector<std::string> seen;
        for (const Replacement& call : calls) {
            if (call.marker.empty()) continue;
            std::string folded = call.marker;
            std::transform(folded.begin(), folded.end(), folded.begin(), DocxFoldCase);
            // Duplicates are judged on the folded marker even when a call asks for matching case:
            // after a call for "x1", one for "X1" is ignored whatever its options.
            if (std::find(seen.begin(), seen.end(), folded) != seen.end()) continue;
            seen.push_back(folded);
            const int index = static_cast<int>(entries_.size());
            entries_.push_back(&call);
            const auto first = static_cast<unsigned char>(call.marker[0]);
            buckets_[first].push_back(index);
            if (!call.options.matchCase) {
                const auto lower = static_cast<unsigned char>(DocxFoldCase(call.marker[0]));
                const auto upper = static_cast<unsigned char>(lower >= 'a' && lower <= 'z' ? lower - 'a' + 'A' : lower);
                // A marker that ignores case must be found from either form of its first letter.
                // "X17" goes into the bucket of 'X' first and then into that of 'x'; for a digit
                // both forms equal `first`, so it is entered once.
                for (unsigned char other : {lower, upper}) {
                    if (other != first) buckets_[other].push_back(index);
                }
            }
        }
    }

    bool Empty() const { return entries_.empty(); }
    const Replacement& Entry(int index) const { return *entries_[static_cast<std::size_t>(index)]; }

    // The longest marker that matches at `pos` (its entry, and its length), or -1.
    int MatchAt(std::string_view text, std::size_t pos, std::size_t& length) const {
        int best = -1;
        length = 0;
        for (int index : buckets_[static_cast<unsigned char>(text[pos])]) {
            const Replacement& call = Entry(index);
            const std::string& marker = call.marker;
            // Only a strictly longer marker can replace the best one. Two different entries of
            // equal length cannot both match here, as their folded forms would be equal and the
            // constructor would have kept just one. Comparing with text.size() - pos keeps the
            // loop below inside the text.
            if (marker.size() <= length || marker.size() > text.size() - pos) continue;
            bool same = true;
            for (std::size_t i = 0; i < marker.size() && same; ++i) {
                const char a = text[pos + i];
                const char b = marker[i];
                same = call.options.matchCase ? a == b : DocxFoldCase(a) == DocxFoldCase(b);
            }
            if (!same) continue;
            // The neighbours are read from the original text, so a replacement made just before
            // has no influence. With the whole-word markers "x1" and "x10" on the text "x10", "x1"
            // fails because '0' follows it, and "x10" wins with length 3. A longer marker that
            // fails here leaves `best` and `length` alone, so a shorter one can still win.
            if (call.options.wholeWord) {
                const std::size_t end = pos + marker.size();
                if (pos > 0 && DocxIsWordByte(text[pos - 1])) continue;
                if (end < text.size() && DocxIsWordByte(text[end])) continue;
            }
            best = index;
            length = marker.size();
        }
        return best;
    }

private:
    std::vector<const Replacement*> entries_;
    // Indexes into entries_, one list for each possible first byte, so a position is compared only
    // with markers that can start there.
    std::array<std::vector<int>, 256> buckets_{};
};

// A half-open byte range in the searched text and the matcher's index of the call. For "x1 x1" and
// the marker "x1" the ranges are 0 to 2 and 3 to 5.
struct DocxMatch {
    std::size_t begin;
    std::size_t end;
    int entry;
};

// The places of the text that get a call's text, left to right, never overlapping.
std::vector<DocxMatch> FindMatches(std::string_view text, const MarkerMatcher& matcher) {
    std::vector<DocxMatch> matches;
    if (matcher.Empty()) return matches;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = 0;
        const int entry = matcher.MatchAt(text, pos, length);
        if (entry >= 0) {
            matches.push_back({pos, pos + length, entry});
            // Continues after the whole marker, which keeps the matches sorted and apart;
            // SubstituteParagraph relies on both.
            pos += length;
        } else {
            ++pos;
        }
    }
    return matches;
}

// What goes into a run in place of a marker.
struct DocxSegment {
    // `text` is filled for Text only; Break and Tab leave it empty.
    enum class Kind { Text, Break, Tab } kind;
    std::string text;
};

// Joins the text to a preceding Text segment, so kept and inserted text end up in one element
// unless a break or tab lies between. An empty piece adds no segment.
void AppendKeptText(std::vector<DocxSegment>& segments, std::string_view text) {
    if (text.empty()) return;
    if (segments.empty() || segments.back().kind != DocxSegment::Kind::Text) {
        segments.push_back({DocxSegment::Kind::Text, {}});
    }
    segments.back().text.append(text);
}

// The length of the valid UTF-8 character at `pos` that a document may
// hold, or 0 (a stray byte, an overlong form, a surrogate, U+FFFE, U+FFFF,
// a control character other than tab, line feed and carriage return).
std::size_t DocxCharacterLength(std::string_view text, std::size_t pos, std::uint32_t& code) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    if (lead < 0x80) {
        code = lead;
        return (lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r') && lead != 0x7F ? 1 : 0;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    // The smallest code that needs this many bytes; anything below it is an overlong form. E0 80
    // 80 decodes to 0, below 0x800, and is refused.
    const std::uint32_t lowest = length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u;
    if (code < lowest || code > 0x10FFFFu || (code >= 0xD800u && code <= 0xDFFFu)) return 0;
    if (code == 0xFFFEu || code == 0xFFFFu || (code >= 0x80u && code <= 0x9Fu)) return 0;
    return length;
}

// A call's text as plain text: line feeds (and CR LF, or a lone CR) as
// line breaks, tabs as tabs, what a document cannot hold left out.
void AppendInsertedText(std::vector<DocxSegment>& segments, std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::uint32_t code = 0;
        const std::size_t length = DocxCharacterLength(text, pos, code);
        if (length == 0) {
            // Skips one byte, not a whole sequence, so a valid character after a broken lead
            // survives: of C3 followed by 'A' only the C3 is dropped. The trailing bytes of a
            // refused character are refused in turn, as none of them can be a lead.
            ++pos;
            continue;
        }
        if (code == '\n' || code == '\r') {
            segments.push_back({DocxSegment::Kind::Break, {}});
            // CR LF is stepped over as a pair, so it gives one break instead of two.
            pos += (code == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (code == '\t') {
            segments.push_back({DocxSegment::Kind::Tab, {}});
        } else {
            AppendKeptText(segments, text.substr(pos, length));
        }
        pos += length;
    }
}

// The element names of the main namespace, with the prefix the part uses.
struct DocxNames {
    std::string p, r, t, tab, br, cr, pPr, rPr;

    // Looks for the main namespace among the root's attributes. xmlns:w gives names such as "w:p",
    // a default xmlns gives plain "p", and "w:" stands when the root declares neither.
    static DocxNames For(const pugi::xml_node& root) {
        std::string prefix = "w:";
        for (const pugi::xml_attribute& attribute : root.attributes()) {
            const std::string_view name = attribute.name();
            if (attribute.value() != kDocxMainNamespace) continue;
            if (name == "xmlns") prefix.clear();
            else if (name.substr(0, 6) == "xmlns:") prefix = std::string(name.substr(6)) + ":";
        }
        return {prefix + "p", prefix + "r", prefix + "t", prefix + "tab",
                prefix + "br", prefix + "cr", prefix + "pPr", prefix + "rPr"};
    }
};

// A part of a paragraph's text: the text of one text element, or the one
// character of a tab or a line break.
struct DocxPiece {
    // `begin` and `end` are byte offsets in the paragraph's joined text. `text` is false for a tab
    // or break, which takes up exactly one byte there.
    pugi::xml_node node;
    std::size_t begin;
    std::size_t end;
    bool text;
};

// Appends to `text` and `pieces` in document order, going down through runs and any wrappers
// around them. Two runs holding "x" and "1 ok" give the text "x1 ok" with pieces 0 to 1 and 1 to
// 5, which is how a split marker becomes visible to the search.
void CollectPieces(const pugi::xml_node& node, const DocxNames& names, std::string& text,
                   std::vector<DocxPiece>& pieces) {
    const bool inRun = names.r == node.name();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const std::string_view name = child.name();
        // A nested paragraph is left out because CollectParagraphs lists it separately; taking it
        // here too would search its text twice and let a marker run across the paragraph border.
        // Property elements hold formatting, not text.
        if (name == names.p || name == names.pPr || name == names.rPr) continue;
        if (name == names.t) {
            const std::size_t begin = text.size();
            text += child.text().get();
            pieces.push_back({child, begin, text.size(), true});
        } else if (inRun && name == names.tab) {
            pieces.push_back({child, text.size(), text.size() + 1, false});
            text += '\t';
        } else if (inRun && (name == names.br || name == names.cr)) {
            pieces.push_back({child, text.size(), text.size() + 1, false});
            text += '\n';
        } else {
            CollectPieces(child, names, text, pieces);
        }
    }
}

// Walks with its own stack instead of recursion. It also goes on below a paragraph, so nested
// paragraphs are listed after the one that holds them.
std::vector<pugi::xml_node> CollectParagraphs(const pugi::xml_node& root, const DocxNames& names) {
    std::vector<pugi::xml_node> paragraphs;
    std::vector<pugi::xml_node> stack{root};
    while (!stack.empty()) {
        const pugi::xml_node node = stack.back();
        stack.pop_back();
        if (names.p == node.name()) paragraphs.push_back(node);
        // Children pushed last first, so paragraphs come out in document order.
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) {
            if (child.type() == pugi::node_element) stack.push_back(child);
        }
    }
    return paragraphs;
}

void RewriteTextElement(pugi::xml_node node, const std::vector<DocxSegment>& segments, const DocxNames& names) {
    // Without xml:space="preserve" a reader may trim spaces at the ends of an element, and words
    // would run together where the text was cut.
    auto preserve = [](pugi::xml_node element) {
        pugi::xml_attribute space = element.attribute("xml:space");
        if (!space) space = element.append_attribute("xml:space");
        space.set_value("preserve");
    };
    // No segments means that the whole element belonged to a marker begun earlier; it stays,
    // emptied. A single text is set in place. Escaping is left to pugixml when the part is saved.
    if (segments.empty() || (segments.size() == 1 && segments[0].kind == DocxSegment::Kind::Text)) {
        node.text().set(segments.empty() ? "" : segments[0].text.c_str());
        preserve(node);
        return;
    }
    // The new elements become siblings inside the same parent, so they share the run's formatting.
    // Each goes in before the old node, which keeps their order, and the old node is removed only
    // after the last insertion because it marks the place.
    pugi::xml_node parent = node.parent();
    for (const DocxSegment& segment : segments) {
        switch (segment.kind) {
            case DocxSegment::Kind::Text: {
                pugi::xml_node element = parent.insert_child_before(names.t.c_str(), node);
                preserve(element);
                element.text().set(segment.text.c_str());
                break;
            }
            case DocxSegment::Kind::Break: parent.insert_child_before(names.br.c_str(), node); break;
            case DocxSegment::Kind::Tab: parent.insert_child_before(names.tab.c_str(), node); break;
        }
    }
    parent.remove_child(node);
}

void SubstituteParagraph(const pugi::xml_node& paragraph, const DocxNames& names, const MarkerMatcher& matcher) {
    std::string text;
    std::vector<DocxPiece> pieces;
    CollectPieces(paragraph, names, text, pieces);
    const std::vector<DocxMatch> matches = FindMatches(text, matcher);
    // Leaves a paragraph without markers exactly as it was parsed.
    if (matches.empty()) return;
    std::size_t first = 0;
    for (const DocxPiece& piece : pieces) {
        // Tab and break elements are not rewritten; they only count in the offsets.
        if (!piece.text) continue;
        while (first < matches.size() && matches[first].end <= piece.begin) ++first;
        // `first` moves only forward, as pieces and matches are both sorted. It stays on a match
        // that reaches past this piece, since the next piece needs it too.
        if (first == matches.size() || matches[first].begin >= piece.end) continue;
        std::vector<DocxSegment> segments;
        std::size_t pos = piece.begin;
        std::size_t k = first;
        while (pos < piece.end) {
            if (k < matches.size() && matches[k].begin <= pos) {
                // The text goes where the marker began; the marker's other
                // characters (in this run or the next ones) are dropped.
                if (matches[k].begin == pos) AppendInsertedText(segments, matcher.Entry(matches[k].entry).text);
                // Stops at the end of the piece or of the marker, whichever comes first. With
                // pieces "x" and "1 ok" and the match 0 to 2, the first piece receives the whole
                // new text and ends at 1. The second starts at 1, inside the match, adds nothing,
                // moves to 2 and keeps " ok".
                pos = std::min(piece.end, matches[k].end);
                if (matches[k].end <= piece.end) ++k;
            } else {
                const std::size_t next = k < matches.size() ? std::min(piece.end, matches[k].begin) : piece.end;
                AppendKeptText(segments, std::string_view(text).substr(pos, next - pos));
                pos = next;
            }
        }
        RewriteTextElement(piece.node, segments, names);
    }
}

// pugixml hands over the saved text in chunks, so each call must append.
struct DocxStringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Reads the whole file; false when it is missing, not a file or unreadable.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
    std::error_code error;
    // Opening a directory as a stream can succeed on some systems, so the kind of file is checked
    // first.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    bytes = std::move(buffer).str();
    return true;
}

// A buffer source over a copy of `bytes` that libzip owns (it frees or
// replaces the buffer itself when the archive is written).
zip_source_t* OwnedBufferSource(const std::string& bytes, zip_error_t& error) {
    // The copy must come from malloc, since libzip releases it with free. One byte is asked for
    // when there are none, because malloc(0) may return null and look like a failure.
    void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!copy) return nullptr;
    std::memcpy(copy, bytes.data(), bytes.size());
    zip_source_t* source = zip_source_buffer_create(copy, bytes.size(), 1, &error);
    // libzip takes the buffer over only when the source was made.
    if (!source) std::free(copy);
    return source;
}

// The document part of a package held in memory.
DocumentStatus ReadDocumentPart(const std::string& bytes, pugi::xml_document& document) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = OwnedBufferSource(bytes, error);
    if (!source) {
        zip_error_fini(&error);
        return DocumentStatus::NotADocument;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        // A failed open leaves the source with the caller; a successful one hands it to the
        // archive.
        zip_source_free(source);
        return DocumentStatus::NotADocument;
    }
    // Stays NotADocument until the last check passes, so a missing part, one that is too large, a
    // short read, bad XML and a foreign root element all end the same way.
    DocumentStatus status = DocumentStatus::NotADocument;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, kDocxDocumentPart, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
        stat.size <= kDocxLargestPart) {
        if (zip_file_t* file = zip_fopen_index(archive, stat.index, 0)) {
            std::string part(static_cast<std::size_t>(stat.size), '\0');
            const zip_int64_t read = part.empty() ? 0 : zip_fread(file, part.data(), part.size());
            zip_fclose(file);
            if (read == static_cast<zip_int64_t>(part.size()) &&
                document.load_buffer(part.data(), part.size(), kDocxParseFlags, pugi::encoding_utf8)) {
                const pugi::xml_node root = document.document_element();
                const std::string_view name = root.name();
                const std::size_t colon = name.find(':');
                // Cuts the prefix, so both "w:document" and "document" are accepted.
                const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
                if (local == "document") status = DocumentStatus::Ok;
            }
        }
    }
    zip_discard(archive);   // frees the source too
    return status;
}

// The bytes a buffer source holds after its archive was closed.
bool ReadSourceBytes(zip_source_t* source, std::string& out) {
    if (zip_source_open(source) != 0) return false;
    bool ok = zip_source_seek(source, 0, SEEK_END) == 0;
    const zip_int64_t size = ok ? zip_source_tell(source) : -1;
    ok = ok && size >= 0 && zip_source_seek(source, 0, SEEK_SET) == 0;
    if (ok) {
        out.assign(static_cast<std::size_t>(size), '\0');
        ok = out.empty() || zip_source_read(source, out.data(), out.size()) == size;
    }
    zip_source_close(source);
    return ok;
}

// The package with its document part replaced, in memory; false on failure.
bool ReplaceDocumentPart(const std::string& bytes, const std::string& part, std::string& out) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = OwnedBufferSource(bytes, error);
    if (!source) {
        zip_error_fini(&error);
        return false;
    }
    zip_t* archive = zip_open_from_source(source, 0, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return false;
    }
    // A second reference, so the source outlives zip_close and its new bytes can be read. The
    // zip_source_free at the end gives it back on every path from here.
    zip_source_keep(source);
    bool ok = false;
    const zip_int64_t index = zip_name_locate(archive, kDocxDocumentPart, 0);
    // The final 0 means libzip neither copies nor frees `part`, which must therefore stay alive
    // until zip_close has written it.
    zip_source_t* replacement = index < 0 ? nullptr : zip_source_buffer(archive, part.data(), part.size(), 0);
    if (replacement && zip_file_replace(archive, static_cast<zip_uint64_t>(index), replacement, 0) != 0) {
        // Ownership passes to the archive only when the replacement succeeds.
        zip_source_free(replacement);
        replacement = nullptr;
    }
    if (replacement && zip_close(archive) == 0) {
        ok = ReadSourceBytes(source, out);
    } else {
        // Also needed after a failed zip_close, which leaves the archive open.
        zip_discard(archive);
    }
    zip_source_free(source);
    return ok;
}

void ApplyCalls(pugi::xml_document& document, const std::vector<Replacement>& calls) {
    const MarkerMatcher matcher(calls);
    if (matcher.Empty()) return;
    const pugi::xml_node root = document.document_element();
    const DocxNames names = DocxNames::For(root);
    // The list is complete before the first change. The rewriting exchanges text elements only, so
    // the paragraph handles stay valid.
    for (const pugi::xml_node& paragraph : CollectParagraphs(root, names)) {
        SubstituteParagraph(paragraph, names, matcher);
    }
}

class DocxBackend final : public DocumentBackend {
public:
    DocumentStatus CreateFromTemplate(const std::filesystem::path& templatePath) override {
        // Drops the previous document and its calls first, so a template that fails to open leaves
        // the backend empty rather than on the old document.
        Quit();
        std::string bytes;
        if (!ReadWholeFile(templatePath, bytes)) return DocumentStatus::TemplateUnreadable;
        const DocumentStatus status = ReadDocumentPart(bytes, document_);
        if (status != DocumentStatus::Ok) {
            // The part may have been parsed before its root was refused.
            document_.reset();
            return status;
        }
        bytes_ = std::move(bytes);
        open_ = true;
        return DocumentStatus::Ok;
    }

    void ReplaceAll(std::string_view marker, std::string_view text, ReplaceOptions options) override {
        // Calls made while no document is open are dropped. The strings are copied, so the
        // caller's views need not last until SaveAs.
        if (open_) calls_.push_back({std::string(marker), std::string(text), options});
    }

    DocumentStatus SaveAs(const std::filesystem::path& path) override {
        if (!open_) return DocumentStatus::NoDocument;
        pugi::xml_document filled;
        // Works on a copy, so the parsed template and the calls stay as they are. A second SaveAs
        // starts from the template's text again, with any calls added in between.
        filled.reset(document_);
        ApplyCalls(filled, calls_);
        DocxStringWriter writer;
        // format_raw adds no indentation or line breaks, which would otherwise become white space
        // in the part.
        filled.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
        std::string package;
        if (!ReplaceDocumentPart(bytes_, writer.out, package)) return DocumentStatus::SaveFailed;
        return tvx::ini::WriteFileAtomically(path, package) == tvx::ini::IniStatus::Ok ? DocumentStatus::Ok
                                                                                         : DocumentStatus::SaveFailed;
    }

    void Quit() override {
        open_ = false;
        bytes_.clear();
        calls_.clear();
        document_.reset();
    }

private:
    bool open_ = false;
    std::string bytes_;
    pugi::xml_document document_;
    std::vector<Replacement> calls_;
};

}  // namespace

std::unique_ptr<DocumentBackend> MakeDocxBackend() { return std::make_unique<DocxBackend>(); }

// Copies the text between matches and puts each call's text in as it stands, without
// AppendInsertedText's filtering. For "a x1 b" with "x1" becoming "Q", the match is 2 to 4: "a "
// and "Q" are appended, `pos` becomes 4, and the tail " b" follows the loop.
std::string SubstituteText(std::string_view text, const std::vector<Replacement>& calls) {
    const MarkerMatcher matcher(calls);
    std::string out;
    std::size_t pos = 0;
    for (const DocxMatch& match : FindMatches(text, matcher)) {
        out.append(text.substr(pos, match.begin - pos));
        out.append(matcher.Entry(match.entry).text);
        pos = match.end;
    }
    out.append(text.substr(pos));
    return out;
}

DocumentStatus WritePackage(const std::filesystem::path& path,
                            const std::vector<std::pair<std::string, std::string>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    // Starts from an empty buffer source that receives the archive when it is closed; nothing
    // touches the disk before the package is complete.
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        if (source) zip_source_free(source);
        return DocumentStatus::SaveFailed;
    }
    zip_source_keep(source);
    bool ok = true;
    for (const auto& [name, bytes] : parts) {
        // The bytes are not copied, so `parts` must stay unchanged until zip_close. A name given
        // twice makes zip_file_add fail, as no overwrite flag is passed, and then no file is
        // written.
        zip_source_t* part = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!part || zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8) < 0) {
            if (part) zip_source_free(part);
            ok = false;
            break;
        }
    }
    std::string package;
    if (ok && zip_close(archive) == 0) {
        ok = ReadSourceBytes(source, package);
    } else {
        zip_discard(archive);
        ok = false;
    }
    zip_source_free(source);
    if (!ok) return DocumentStatus::SaveFailed;
    return tvx::ini::WriteFileAtomically(path, package) == tvx::ini::IniStatus::Ok ? DocumentStatus::Ok
                                                                                     : DocumentStatus::SaveFailed;
}

// Uses the same collecting steps as the substitution, so the strings are what the markers are
// matched against. An empty paragraph gives an empty string, and a nested one is an entry of its
// own, not part of the outer text.
std::optional<std::vector<std::string>> ReadDocumentParagraphs(const std::filesystem::path& docx) {
    std::string bytes;
    if (!ReadWholeFile(docx, bytes)) return std::nullopt;
    pugi::xml_document document;
    if (ReadDocumentPart(bytes, document) != DocumentStatus::Ok) return std::nullopt;
    const pugi::xml_node root = document.document_element();
    const DocxNames names = DocxNames::For(root);
    std::vector<std::string> paragraphs;
    for (const pugi::xml_node& paragraph : CollectParagraphs(root, names)) {
        std::string text;
        std::vector<DocxPiece> pieces;
        CollectPieces(paragraph, names, text, pieces);
        paragraphs.push_back(std::move(text));
    }
    return paragraphs;
}

}  // namespace tvx::document
