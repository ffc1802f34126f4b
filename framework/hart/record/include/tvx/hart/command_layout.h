// One description per answer layout: the fields of a command's answer (name,
// wire type, size, text table, position) and where each lands in a record.
// The same description decodes an answer into a record, encodes a record into
// answer bytes (the simulated instrument, tests) and renders an answer as
// text (debug output). Commands with the same layout share one description;
// a command that carries the layout behind a few leading bytes names the
// layout with a base offset.
//
// Decoding reads through ByteReader: a field that lies, even partly, beyond
// the answer's data count is absent and its record field keeps its value.
// Nothing is read from an earlier answer or past the buffer. A field is
// required unless the layout marks it optional: an answer without one of
// its required fields is a short answer, and a decoder set takes nothing of
// it (the read failed).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tvx/hart/byte_reader.h"
#include "tvx/hart/codecs.h"

namespace tvx::hart {

enum class WireType : std::uint8_t {
    Byte,          // one byte
    Bytes,         // `size` raw bytes
    Float,         // IEEE single, most significant byte first
    PackedAscii,   // `size` bytes of packed ASCII; the record keeps the characters and a terminator
    Word,          // a signed 16-bit number, most significant byte first
};

// The code-to-text table that names a field's value (for rendering).
enum class TextTable : std::uint8_t {
    None,
    Unit,               // HART unit codes
    TransferFunction,
    AlarmSelect,
    WriteProtect,
};

template <class Record>
struct Field {
    using ByteRef = std::uint8_t& (*)(Record&, std::size_t index);
    using FloatRef = float& (*)(Record&, std::size_t index);
    using BytesRef = std::span<std::uint8_t> (*)(Record&, std::size_t index);
    using TextRef = std::span<char> (*)(Record&, std::size_t index);
    using WordRef = std::int16_t& (*)(Record&, std::size_t index);

    const char* name = "";
    WireType type = WireType::Byte;
    std::uint8_t offset = 0;     // from the start of the layout
    std::uint8_t size = 1;       // bytes on the wire
    TextTable text = TextTable::None;
    std::uint8_t count = 1;      // the field repeats `count` times ...
    std::uint8_t stride = 0;     // ... `stride` bytes apart; the index goes to the target
    std::uint8_t required = 0xFF;   // the first repetitions an answer must carry (all by default)
    ByteRef byteRef = nullptr;
    FloatRef floatRef = nullptr;
    BytesRef bytesRef = nullptr;
    TextRef textRef = nullptr;
    WordRef wordRef = nullptr;

    // Bytes of the answer this field needs, from the layout's start.
    constexpr std::size_t End() const { return offset + std::size_t{stride} * (count - 1) + size; }
};

// Targets: a member of the record, or a member of a member (a path of
// member pointers), optionally in an element of a member array.
template <class R, auto... Path>
std::uint8_t& ByteAt(R& r, std::size_t) { return (r .* ... .* Path); }
template <class R, auto... Path>
float& FloatAt(R& r, std::size_t) { return (r .* ... .* Path); }
template <class R, auto... Path>
std::span<std::uint8_t> BytesAt(R& r, std::size_t) { return (r .* ... .* Path); }
template <class R, auto... Path>
std::span<char> TextAt(R& r, std::size_t) { return (r .* ... .* Path); }
template <class R, auto... Path>
std::int16_t& WordAt(R& r, std::size_t) { return (r .* ... .* Path); }
template <class R, auto Array, auto... Path>
std::uint8_t& ByteAtIndex(R& r, std::size_t k) { return ((r.*Array)[k] .* ... .* Path); }
template <class R, auto Array, auto... Path>
float& FloatAtIndex(R& r, std::size_t k) { return ((r.*Array)[k] .* ... .* Path); }

template <class Record>
constexpr Field<Record> ByteField(const char* name, std::uint8_t offset,
                                  typename Field<Record>::ByteRef ref,
                                  TextTable text = TextTable::None) {
    Field<Record> f;
    f.name = name; f.type = WireType::Byte; f.offset = offset; f.size = 1; f.text = text;
    f.byteRef = ref;
    return f;
}

template <class Record>
constexpr Field<Record> FloatField(const char* name, std::uint8_t offset,
                                   typename Field<Record>::FloatRef ref) {
    Field<Record> f;
    f.name = name; f.type = WireType::Float; f.offset = offset; f.size = 4;
    f.floatRef = ref;
    return f;
}

template <class Record>
constexpr Field<Record> WordField(const char* name, std::uint8_t offset,
                                  typename Field<Record>::WordRef ref) {
    Field<Record> f;
    f.name = name; f.type = WireType::Word; f.offset = offset; f.size = 2;
    f.wordRef = ref;
    return f;
}

template <class Record>
constexpr Field<Record> BytesField(const char* name, std::uint8_t offset, std::uint8_t size,
                                   typename Field<Record>::BytesRef ref) {
    Field<Record> f;
    f.name = name; f.type = WireType::Bytes; f.offset = offset; f.size = size;
    f.bytesRef = ref;
    return f;
}

template <class Record>
constexpr Field<Record> AsciiField(const char* name, std::uint8_t offset, std::uint8_t size,
                                   typename Field<Record>::TextRef ref) {
    Field<Record> f;
    f.name = name; f.type = WireType::PackedAscii; f.offset = offset; f.size = size;
    f.textRef = ref;
    return f;
}

// `field` repeated `count` times, `stride` bytes apart.
template <class Record>
constexpr Field<Record> Repeated(Field<Record> field, std::uint8_t count, std::uint8_t stride) {
    field.count = count;
    field.stride = stride;
    return field;
}

// `field` as one an answer may leave out; `from`: the repetitions from
// that index on (the first `from` stay required).
template <class Record>
constexpr Field<Record> Optional(Field<Record> field, std::uint8_t from = 0) {
    field.required = from;
    return field;
}

template <class Record>
struct CommandLayout;

// Another layout for the answers whose byte `at` (from the layout's start)
// holds `value`: a numbered block whose number decides what its bytes mean.
template <class Record>
struct LayoutChoice {
    std::uint8_t at = 0;
    std::uint8_t value = 0;
    const CommandLayout<Record>* layout = nullptr;
};

template <class Record>
struct CommandLayout {
    const char* name = "";
    std::span<const Field<Record>> fields;
    // Runs after the fields with the answer's data (from byte 0, not from the
    // base): for what depends on more than one field (a long address built
    // from a complete identity, a value taken only under a marker byte).
    void (*finish)(Record&, const ByteReader& data) = nullptr;
    // Layouts chosen by a byte of the answer, in place of this one (the
    // first that matches); an answer too short to hold the byte takes this.
    std::span<const LayoutChoice<Record>> choices = {};

    std::size_t End() const {
        std::size_t end = 0;
        for (const auto& f : fields) end = std::max(end, f.End());
        return end;
    }

    // The layout that reads an answer: a choice whose byte the data carry
    // with its value, else this one.
    const CommandLayout& ChosenFor(const ByteReader& data, std::size_t base) const {
        for (const auto& c : choices)
            if (auto v = data.U8(base + c.at); v && *v == c.value && c.layout) return *c.layout;
        return *this;
    }
    // The layout that writes a record: a choice whose byte, as this layout
    // places it, the record holds with its value, else this one.
    const CommandLayout& ChosenFor(Record& record) const {
        for (const auto& c : choices)
            for (const auto& f : fields)
                if (f.type == WireType::Byte && f.count == 1 && f.offset == c.at && c.layout &&
                    f.byteRef(record, 0) == c.value)
                    return *c.layout;
        return *this;
    }
};

// What a decode did.
struct DecodeOutcome {
    bool decoded = false;        // the command has a layout in the set
    std::uint16_t stored = 0;    // field values written (repetitions counted)
    std::uint16_t absent = 0;    // field values the answer did not carry
    std::uint16_t missing = 0;   // of those, the required ones: nonzero for a short answer
    bool Complete() const { return missing == 0; }
};

// What ApplyLayout tells of each value it stores: where in the record and
// how many bytes (by default nobody listens).
struct IgnoreStored {
    void operator()(const void*, std::size_t) const {}
};

// Decodes the answer's data bytes `data` into `record`, the layout starting
// at `base`; `stored(at, size)` hears of every value written.
template <class Record, class Stored = IgnoreStored>
DecodeOutcome ApplyLayout(const CommandLayout<Record>& layout, std::size_t base,
                          const ByteReader& data, Record& record, Stored&& stored = {}) {
    if (const auto& chosen = layout.ChosenFor(data, base); &chosen != &layout)
        return ApplyLayout(chosen, base, data, record, stored);
    DecodeOutcome out;
    out.decoded = true;
    for (const auto& f : layout.fields) {
        for (std::size_t k = 0; k < f.count; ++k) {
            const std::size_t at = base + f.offset + k * f.stride;
            bool taken = false;
            switch (f.type) {
            case WireType::Byte:
                if (auto v = data.U8(at)) {
                    std::uint8_t& dst = f.byteRef(record, k);
                    dst = *v;
                    stored(&dst, sizeof dst);
                    taken = true;
                }
                break;
            case WireType::Float:
                if (auto v = data.FloatBE(at)) {
                    float& dst = f.floatRef(record, k);
                    dst = *v;
                    stored(&dst, sizeof dst);
                    taken = true;
                }
                break;
            case WireType::Word:
                if (auto v = data.U16BE(at)) {
                    std::int16_t& dst = f.wordRef(record, k);
                    dst = static_cast<std::int16_t>(*v);
                    stored(&dst, sizeof dst);
                    taken = true;
                }
                break;
            case WireType::Bytes:
                if (auto v = data.Bytes(at, f.size)) {
                    auto dst = f.bytesRef(record, k);
                    const std::size_t n = std::min(dst.size(), v->size());
                    std::copy_n(v->begin(), n, dst.begin());
                    stored(dst.data(), n);
                    taken = true;
                }
                break;
            case WireType::PackedAscii:
                if (auto v = data.Bytes(at, f.size)) {
                    auto dst = f.textRef(record, k);
                    if (!dst.empty()) {
                        const std::size_t n = UnpackAscii(*v, dst.first(dst.size() - 1));
                        dst[n] = '\0';
                        // The whole text field: its characters and terminator.
                        stored(dst.data(), dst.size());
                        taken = true;
                    }
                }
                break;
            }
            if (taken) {
                ++out.stored;
            } else {
                ++out.absent;
                if (k < f.required) ++out.missing;
            }
        }
    }
    if (layout.finish) layout.finish(record, data);
    return out;
}

// Calls `target(at, size)` for every place in `record` that an answer of
// `layout` (or of a layout chosen in its place) may write.
template <class Record, class Target>
void ForEachTarget(const CommandLayout<Record>& layout, Record& record, Target&& target, int depth = 0) {
    for (const auto& f : layout.fields) {
        for (std::size_t k = 0; k < f.count; ++k) {
            switch (f.type) {
            case WireType::Byte: target(&f.byteRef(record, k), sizeof(std::uint8_t)); break;
            case WireType::Float: target(&f.floatRef(record, k), sizeof(float)); break;
            case WireType::Word: target(&f.wordRef(record, k), sizeof(std::int16_t)); break;
            case WireType::Bytes: {
                const auto dst = f.bytesRef(record, k);
                target(dst.data(), dst.size());
                break;
            }
            case WireType::PackedAscii: {
                const auto dst = f.textRef(record, k);
                target(dst.data(), dst.size());
                break;
            }
            }
        }
    }
    // A choice names another layout; a few levels are all any command has.
    if (depth >= 4) return;
    for (const auto& c : layout.choices)
        if (c.layout) ForEachTarget(*c.layout, record, target, depth + 1);
}

// Writes the record's fields into answer data bytes `out`, the layout
// starting at `base`; fields that do not fit are left out. Returns the data
// count the layout needs (base + the layout's end), or the size of `out`
// when that is smaller.
template <class Record>
std::size_t EncodeLayout(const CommandLayout<Record>& layout, std::size_t base,
                         const Record& recordIn, std::span<std::uint8_t> out) {
    // The targets hand out references into a non-const record; encoding only reads them.
    auto& record = const_cast<Record&>(recordIn);
    if (const auto& chosen = layout.ChosenFor(record); &chosen != &layout)
        return EncodeLayout(chosen, base, recordIn, out);
    for (const auto& f : layout.fields) {
        for (std::size_t k = 0; k < f.count; ++k) {
            const std::size_t at = base + f.offset + k * f.stride;
            if (at > out.size() || f.size > out.size() - at) continue;
            std::uint8_t* p = out.data() + at;
            switch (f.type) {
            case WireType::Byte: *p = f.byteRef(record, k); break;
            case WireType::Float: PutFloatBE(p, f.floatRef(record, k)); break;
            case WireType::Word: {
                const auto v = static_cast<std::uint16_t>(f.wordRef(record, k));
                p[0] = static_cast<std::uint8_t>(v >> 8);
                p[1] = static_cast<std::uint8_t>(v & 0xFF);
                break;
            }
            case WireType::Bytes: {
                auto src = f.bytesRef(record, k);
                std::fill_n(p, f.size, std::uint8_t{0});
                std::copy_n(src.begin(), std::min<std::size_t>(src.size(), f.size), p);
                break;
            }
            case WireType::PackedAscii: {
                auto src = f.textRef(record, k);
                std::string text(src.begin(), std::find(src.begin(), src.end(), '\0'));
                auto packed = PackAsciiField(text, std::size_t{f.size} / 3 * 4);
                std::fill_n(p, f.size, std::uint8_t{0});
                std::copy_n(packed.begin(), std::min<std::size_t>(packed.size(), f.size), p);
                break;
            }
            }
        }
    }
    return std::min(base + layout.End(), out.size());
}

}  // namespace tvx::hart

namespace tvx::hart {

// Names a coded value for DescribeAnswer ("kPa" for unit 12, say); an empty
// text shows the code alone.
using CodeTextFn = std::string (*)(TextTable table, std::uint8_t code);

// One line for the debug output: each field the answer carries as
// "name=value" (floats with three decimals, bytes in hexadecimal, texts in
// quotes), then "absent: n" when the answer was short.
template <class Record>
std::string DescribeAnswer(const CommandLayout<Record>& layout, std::size_t base,
                           const ByteReader& data, CodeTextFn codeText = nullptr) {
    if (const auto& chosen = layout.ChosenFor(data, base); &chosen != &layout)
        return DescribeAnswer(chosen, base, data, codeText);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line;
    int absent = 0;
    auto hexByte = [&](std::uint8_t b) { line += kHex[b >> 4]; line += kHex[b & 0x0F]; };
    for (const auto& f : layout.fields) {
        for (std::size_t k = 0; k < f.count; ++k) {
            const std::size_t at = base + f.offset + k * f.stride;
            if (!data.Has(at, f.size)) { ++absent; continue; }
            if (!line.empty()) line += ' ';
            line += f.name;
            if (f.count > 1) { line += '['; line += static_cast<char>('0' + k % 10); line += ']'; }
            line += '=';
            switch (f.type) {
            case WireType::Byte: {
                const std::uint8_t v = *data.U8(at);
                line += std::to_string(v);
                if (codeText && f.text != TextTable::None) {
                    const std::string t = codeText(f.text, v);
                    if (!t.empty()) { line += " ("; line += t; line += ')'; }
                }
                break;
            }
            case WireType::Float: line += FormatFloat(*data.FloatBE(at), 3); break;
            case WireType::Word: line += std::to_string(static_cast<std::int16_t>(*data.U16BE(at))); break;
            case WireType::Bytes: {
                const std::span<const std::uint8_t> bytes = *data.Bytes(at, f.size);
                for (std::uint8_t b : bytes) hexByte(b);
                break;
            }
            case WireType::PackedAscii:
                line += '"'; line += *data.PackedAscii(at, f.size); line += '"';
                break;
            }
        }
    }
    if (absent > 0) {
        if (!line.empty()) line += ' ';
        line += "absent: " + std::to_string(absent);
    }
    return line;
}

}  // namespace tvx::hart
