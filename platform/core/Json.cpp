/*
 * Writes JSON text piece by piece and reads it through light Node handles over a tree parsed by
 * nlohmann::json. The Writer appends straight to a string, and a stack of element counts tells it
 * where commas and line breaks belong. On the reading side Document owns the parsed tree, and
 * Nodes point into it, so they must not outlive it or be used across another Parse. Wrong kinds
 * and absent members give neutral values instead of throwing, which lets lookups be chained. Parse
 * turns the library's exceptions into a result flag and a message with a place, and the detail
 * helpers word the errors for values of an unexpected kind.
 */
#include "platform/core/Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace platform::Json {

using nj = nlohmann::ordered_json;

// ---------------------------------------------------------------- writer

void Writer::NewLine() {
    if (!pretty_) return;
    out_ += '\n';
    // The depth of open containers sets the indent, four spaces for each.
    out_.append(counts_.size() * 4, ' ');
}

// Runs before each key and value to place the separator. In {"a":1,"b":2} the key a raises the
// count from 0 to 1 with no comma, its value only clears afterKey_, and the key b finds 1 and
// writes the comma. A member is thus counted once, at its key. At the top level there is no count
// and nothing is added.
void Writer::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!counts_.empty()) {
        if (counts_.back()++ > 0) out_ += ',';
        NewLine();
    }
}

void Writer::BeginObject() {
    BeforeValue();
    out_ += '{';
    counts_.push_back(0);
}

// Needs a matching BeginObject, since it reads the top of counts_. The count is popped before the
// line break so the closing brace lines up with the parent's level; an empty object stays "{}"
// even when pretty.
void Writer::EndObject() {
    bool any = counts_.back() > 0;
    counts_.pop_back();
    if (any) NewLine();
    out_ += '}';
}

void Writer::BeginArray() {
    BeforeValue();
    out_ += '[';
    counts_.push_back(0);
}

void Writer::EndArray() {
    bool any = counts_.back() > 0;
    counts_.pop_back();
    if (any) NewLine();
    out_ += ']';
}

void Writer::Key(std::string_view key) {
    BeforeValue();
    Quoted(key);
    out_ += pretty_ ? ": " : ":";
    afterKey_ = true;
}

void Writer::Null() {
    BeforeValue();
    out_ += "null";
}

void Writer::Bool(bool v) {
    BeforeValue();
    out_ += v ? "true" : "false";
}

void Writer::Int(int64_t v) {
    BeforeValue();
    out_ += std::to_string(v);
}

void Writer::UInt(uint64_t v) {
    BeforeValue();
    out_ += std::to_string(v);
}

void Writer::Float(float v) {
    // JSON has no infinity or NaN, so these become null. Null() places its own separator, so this
    // check must come before BeforeValue.
    if (!std::isfinite(v)) {
        Null();
        return;
    }
    BeforeValue();
    char buf[32];
    // Gives the shortest digits that read back as the same float: 0.1f is written as 0.1, where
    // widening to double first would give 0.10000000149011612. A whole value such as 1.0 is
    // written as 1, so it reads back as a whole-number kind.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

void Writer::Double(double v) {
    if (!std::isfinite(v)) {
        Null();
        return;
    }
    BeforeValue();
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

// Length of a valid UTF-8 sequence at s[i], or 0.
static size_t Utf8Length(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07;
    else return 0;
    // A sequence cut off by the end of the text is invalid; this also keeps the loop below within
    // the text.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Rejects overlong forms, values above 0x10FFFF and surrogates. C0 AF, for example, decodes to
    // 0x2F, which fits in one byte, so it is refused.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

void Writer::String(std::string_view v) {
    BeforeValue();
    Quoted(v);
}

void Writer::Quoted(std::string_view v) {
    out_ += '"';
    // Each branch advances i itself: by one for an escape or a broken byte, by the full length for
    // a valid sequence.
    for (size_t i = 0; i < v.size();) {
        unsigned char c = static_cast<unsigned char>(v[i]);
        switch (c) {
            case '"': out_ += "\\\""; ++i; continue;
            case '\\': out_ += "\\\\"; ++i; continue;
            case '\n': out_ += "\\n"; ++i; continue;
            case '\r': out_ += "\\r"; ++i; continue;
            case '\t': out_ += "\\t"; ++i; continue;
            case '\b': out_ += "\\b"; ++i; continue;
            case '\f': out_ += "\\f"; ++i; continue;
            default: break;
        }
        if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out_ += buf;
            ++i;
            continue;
        }
        size_t n = Utf8Length(v, i);
        if (n == 0) {
            out_ += "\xEF\xBF\xBD";  // a broken byte becomes U+FFFD, so the text always reads back
            // Skips just the one bad byte, so valid text right after it is kept. A cut-off E2 82
            // at the end gives two replacement characters.
            ++i;
            continue;
        }
        out_.append(v.substr(i, n));
        i += n;
    }
    out_ += '"';
}

// ---------------------------------------------------------------- reader

static const nj* J(const void* p) { return static_cast<const nj*>(p); }

// Missing means there is no such element, while Null is a null written in the text. The library
// parses whole numbers without a minus sign as unsigned and negative ones as integer.
Kind Node::kind() const {
    if (!p_) return Kind::Missing;
    switch (J(p_)->type()) {
        case nj::value_t::null: return Kind::Null;
        case nj::value_t::boolean: return Kind::Bool;
        case nj::value_t::number_integer: return Kind::Integer;
        case nj::value_t::number_unsigned: return Kind::Unsigned;
        case nj::value_t::number_float: return Kind::Float;
        case nj::value_t::string: return Kind::String;
        case nj::value_t::array: return Kind::Array;
        case nj::value_t::object: return Kind::Object;
        default: return Kind::Null;
    }
}

// No conversion from other kinds: the number 1 and the text "true" both read as false.
bool Node::AsBool() const { return kind() == Kind::Bool && J(p_)->get<bool>(); }

// Whole numbers beyond 2^53 may be rounded, as a double cannot hold each of them exactly.
double Node::AsDouble() const {
    switch (kind()) {
        case Kind::Integer: return static_cast<double>(J(p_)->get<int64_t>());
        case Kind::Unsigned: return static_cast<double>(J(p_)->get<uint64_t>());
        case Kind::Float: return J(p_)->get<double>();
        default: return 0;
    }
}

int64_t Node::AsInt64() const { return AsIntegral().value_or(0); }

// Unsigned values are read directly because AsIntegral refuses those above the int64_t maximum.
// Other kinds go through it: 3.0 gives 3, while negative, fractional and non-numeric values give
// 0.
uint64_t Node::AsUInt64() const {
    if (kind() == Kind::Unsigned) return J(p_)->get<uint64_t>();
    auto v = AsIntegral();
    return v && *v > 0 ? static_cast<uint64_t>(*v) : 0;
}

std::optional<int64_t> Node::AsIntegral() const {
    switch (kind()) {
        case Kind::Integer: return J(p_)->get<int64_t>();
        case Kind::Unsigned: {
            uint64_t u = J(p_)->get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
            return static_cast<int64_t>(u);
        }
        case Kind::Float: {
            double d = J(p_)->get<double>();
            // Accepts floats with no fraction, such as 3.0 or 1e3. The 9.0e18 limit lies below
            // 2^63, about 9.22e18, so the cast cannot overflow.
            if (std::floor(d) != d || std::fabs(d) > 9.0e18) return std::nullopt;
            return static_cast<int64_t>(d);
        }
        default: return std::nullopt;
    }
}

std::string Node::AsString() const { return kind() == Kind::String ? J(p_)->get<std::string>() : std::string(); }

size_t Node::size() const {
    Kind k = kind();
    return k == Kind::Array || k == Kind::Object ? J(p_)->size() : 0;
}

Node Node::operator[](size_t index) const {
    // A wrong kind or an index past the end gives a missing node, so the result can be indexed
    // further without a check.
    if (kind() != Kind::Array || index >= J(p_)->size()) return Node();
    return Node(&(*J(p_))[index]);
}

Node Node::operator[](std::string_view key) const {
    if (kind() != Kind::Object) return Node();
    auto it = J(p_)->find(key);
    if (it == J(p_)->end()) return Node();
    return Node(&*it);
}

// Keys come in the order of the text, because ordered_json keeps insertion order.
std::vector<std::string> Node::Keys() const {
    std::vector<std::string> out;
    if (kind() != Kind::Object) return out;
    for (auto it = J(p_)->begin(); it != J(p_)->end(); ++it) out.push_back(it.key());
    return out;
}

const char* Node::KindName(Kind k) {
    switch (k) {
        case Kind::Null: return "null";
        case Kind::Bool: return "true or false";
        case Kind::Integer:
        case Kind::Unsigned: return "a whole number";
        case Kind::Float: return "a number";
        case Kind::String: return "a text";
        case Kind::Array: return "a list";
        case Kind::Object: return "an object";
        case Kind::Missing: return "nothing";
    }
    return "?";
}

struct Document::Impl {
    nj value;
};

// The tree exists from the start, so root() before the first Parse gives a null node.
Document::Document() : impl_(std::make_unique<Impl>()) {}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

namespace {

// The reader throws some errors (a number too large for a double) without their
// place; a second pass through its event interface finds it.
struct ErrorPlace : nlohmann::json_sax<nj> {
    // Bytes read up to the end of the offending token, so the token's start is at minus its
    // length.
    size_t at = 0;
    std::string token;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& last, const nlohmann::detail::exception&) override {
        at = position;
        token = last;
        // Returning false stops the parse at the first error; the handlers above return true to
        // let it run on.
        return false;
    }
};

std::string LineAndColumn(std::string_view text, size_t at) {
    at = std::min(at, text.size());
    size_t line = 1, col = 1;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

// Returns false on malformed text or a number out of range, and fills error if one is given. The
// parse_error handler must come first, since the general exception type would catch it too.
bool Document::Parse(std::string_view text, std::string* error) {
    try {
        impl_->value = nj::parse(text.begin(), text.end());
        return true;
    } catch (const nj::parse_error& e) {
        if (error) {
            // Turn the byte offset into a line and column a person can find.
            size_t at = e.byte > 0 ? e.byte - 1 : 0;
            std::string what = e.what();
            size_t colon = what.rfind(": ");
            if (colon != std::string::npos) what = what.substr(colon + 2);
            *error = LineAndColumn(text, at) + ": " + what;
        }
    } catch (const nj::exception&) {
        // A number beyond the double range: damage like any other, never an abort.
        if (error) {
            ErrorPlace place;
            nj::sax_parse(text.begin(), text.end(), &place);
            size_t start = place.at >= place.token.size() ? place.at - place.token.size() : 0;
            *error = LineAndColumn(text, start) + ": number out of range '" + place.token + "'";
        }
    }
    // A failed parse leaves a null root, not the content of an earlier successful one.
    impl_->value = nullptr;
    return false;
}

Node Document::root() const { return Node(&impl_->value); }

namespace detail {
// Builds the dotted path used in messages: "items" and "id" give "items.id", and at the top the
// key stands alone.
std::string Join(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }

// Returns false in each case, so a caller can report and leave in one return statement. A text
// where a number was wanted at "size" reads "size: expected a number, found a text".
bool Fail(std::string* error, const std::string& path, const char* expected, const Node& n) {
    if (error)
        *error = (path.empty() ? std::string("the text") : path) + ": expected " + expected + ", found " +
                 Node::KindName(n.kind());
    return false;
}

bool FailRange(std::string* error, const std::string& path, const char* what) {
    if (error) *error = (path.empty() ? std::string("the text") : path) + ": " + what;
    return false;
}
}  // namespace detail

}  // namespace platform::Json
