/*
 * Turns JSON text into a flat array of values, first with a strict hand-written reader and, where
 * that gives up, with nlohmann::json. Both routes push values on the same stack and close arrays
 * and objects the same way, so the finished document has one layout. Children are recorded by
 * index while the array grows and get their pointers in one last pass. Lookups then walk those
 * pointers.
 */
#include "board/level_json.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Builds the values of a document: each value is pushed on a stack as it is read, and a finished
// array or object moves its children, now complete, into the document's array as one run.
class LevelJson::Builder {
  public:
    Builder(LevelJson& document, std::string_view text)
        : document_(document), at_(text.data()), end_(text.data() + text.size()) {
        // A starting guess of one value per eight bytes, so 8000 bytes reserve room for 1000. A
        // wrong guess costs only a reallocation, as no pointers into the array exist yet.
        document_.values_.reserve(text.size() / 8);
        stack_.reserve(64);
    }

    // The quick reading of the whole text: false for anything it leaves to the library.
    bool Quick() {
        SkipSpace();
        if (!QuickValue(0)) return false;
        SkipSpace();
        // Anything left after the first value, as in "1 2", fails here and goes to the library.
        return at_ == end_ && stack_.size() == 1;
    }

    // A copy of the library's result.
    void Copy(const nlohmann::ordered_json& value) {
        using Type = nlohmann::ordered_json::value_t;
        Value made;
        switch (value.type()) {
            case Type::object: {
                // Everything above base on the stack belongs to this object, so Close can tell its
                // members from the values of enclosing containers.
                const std::size_t base = stack_.size();
                for (auto it = value.begin(); it != value.end(); ++it) {
                    Copy(it.value());
                    // The recursive call leaves exactly one new value on top, which is the member
                    // just copied. Its key is copied into owned_ because the library's result is
                    // gone once Parse returns.
                    stack_.back().key_ = document_.owned_.emplace_back(it.key());
                }
                Close(base, Kind::Object);
                return;
            }
            case Type::array: {
                const std::size_t base = stack_.size();
                for (const auto& element : value)
                    Copy(element);
                Close(base, Kind::Array);
                return;
            }
            case Type::string:
                made.kind_ = Kind::Text;
                made.text_ = document_.owned_.emplace_back(value.get_ref<const std::string&>());
                break;
            case Type::boolean:
                made.kind_ = Kind::Boolean;
                made.boolean_ = value.get<bool>();
                break;
            case Type::number_integer:
                made.kind_ = Kind::Integer;
                made.integer_ = value.get<int64_t>();
                break;
            case Type::number_unsigned:
                made.kind_ = Kind::Unsigned;
                made.unsigned_ = value.get<uint64_t>();
                break;
            case Type::number_float:
                made.kind_ = Kind::Float;
                made.float_ = value.get<double>();
                break;
            // Null stays as the default Value, whose kind is Null.
            default:
                break;
        }
        stack_.push_back(made);
    }

    // Hands the one value left on the stack to the document as its root.
    void Finish() {
        // Needs exactly one value on the stack, which a successful Quick or a completed Copy
        // leaves.
        document_.root_ = stack_.back();
        document_.Link();
    }

    // A failed quick reading can leave half-read values on the stack and closed runs in the array.
    // The text position is not rewound, since Copy does not use it.
    void Reset() {
        stack_.clear();
        document_.values_.clear();
        document_.owned_.clear();
    }

  private:
    // Deeper than any level document; left to the library.
    static constexpr int kDeepest = 256;

    // Moves the stack from base upwards into the array and leaves one container value in its
    // place. For [1,[2,3]], the inner array stores 2 and 3 at 0 and 1, then the outer stores 1 and
    // the inner array at 2 and 3, so the root has first_ 2 and count_ 2. Inner containers close
    // first, which keeps each run unbroken.
    void Close(std::size_t base, Kind kind) {
        Value made;
        made.kind_ = kind;
        // An index rather than a pointer, because later inserts may move the whole array.
        made.first_ = document_.values_.size();
        made.count_ = static_cast<uint32_t>(stack_.size() - base);
        document_.values_.insert(document_.values_.end(), stack_.begin() + static_cast<long>(base),
                                 stack_.end());
        stack_.resize(base);
        stack_.push_back(made);
    }

    void SkipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
            ++at_;
    }

    // On success exactly one value has been added to the stack and at_ stands just behind it. On
    // false both may be left midway, and the whole quick reading is abandoned.
    bool QuickValue(int depth) {
        // Each nested container adds one to depth and one more level of recursion, so this bounds
        // the call stack the quick reading uses.
        if (at_ == end_ || depth > kDeepest) return false;
        switch (*at_) {
            case '{':
                return QuickObject(depth + 1);
            case '[':
                return QuickArray(depth + 1);
            case '"': {
                Value made;
                made.kind_ = Kind::Text;
                if (!QuickText(made.text_)) return false;
                stack_.push_back(made);
                return true;
            }
            case 't':
                return Word("true", Kind::Boolean, true);
            case 'f':
                return Word("false", Kind::Boolean, false);
            case 'n':
                return Word("null", Kind::Null, false);
            default:
                return QuickNumber();
        }
    }

    // Only the letters themselves are compared. In "truex" the word matches, and the caller then
    // fails on the x, where it expects a comma, a closing bracket or the end.
    bool Word(std::string_view word, Kind kind, bool truth) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() ||
            std::string_view(at_, word.size()) != word)
            return false;
        at_ += word.size();
        Value made;
        made.kind_ = kind;
        made.boolean_ = truth;
        stack_.push_back(made);
        return true;
    }

    // A text without escapes or characters beyond ASCII, which stands in the document as it is.
    bool QuickText(std::string_view& text) {
        // Steps over the opening quote, on which the caller must have stopped.
        const char* start = ++at_;
        while (at_ != end_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                text = std::string_view(start, static_cast<std::size_t>(at_ - start));
                ++at_;
                return true;
            }
            // A backslash would need decoding, which a view into the text cannot hold. The cast to
            // unsigned char makes bytes from 0x80 up compare correctly where char is signed.
            if (c == '\\' || c < 0x20 || c >= 0x80) return false;
            ++at_;
        }
        return false;
    }

    // A number in the form JSON allows. An integer without a sign is unsigned, as the library
    // reads it; integers too long to be sure of and fractions that do not read back exactly as
    // a finite double are left to the library.
    bool QuickNumber() {
        const char* start = at_;
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        if (at_ == end_) return false;
        // A leading zero stands alone in JSON. In "012" the number ends after the 0, and the
        // caller then refuses the 1.
        if (*at_ == '0') {
            ++at_;
        } else if (IsDigit(*at_)) {
            while (at_ != end_ && IsDigit(*at_))
                ++at_;
        } else {
            return false;
        }
        bool fraction = false;
        if (at_ != end_ && *at_ == '.') {
            fraction = true;
            ++at_;
            if (at_ == end_ || !IsDigit(*at_)) return false;
            while (at_ != end_ && IsDigit(*at_))
                ++at_;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            fraction = true;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (at_ == end_ || !IsDigit(*at_)) return false;
            while (at_ != end_ && IsDigit(*at_))
                ++at_;
        }
        Value made;
        if (!fraction) {
            const char* digits = start + (negative ? 1 : 0);
            // Eighteen digits reach at most 999999999999999999, below the int64_t limit of about
            // 9.22e18, so neither the sum nor the negation can overflow. The sign is not counted.
            if (at_ - digits > 18) return false;
            uint64_t number = 0;
            for (const char* d = digits; d != at_; ++d)
                number = number * 10 + static_cast<uint64_t>(*d - '0');
            if (negative) {
                made.kind_ = Kind::Integer;
                made.integer_ = -static_cast<int64_t>(number);
            } else {
                made.kind_ = Kind::Unsigned;
                made.unsigned_ = number;
            }
        } else {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
            double number = 0;
            const auto [end, error] = std::from_chars(start, at_, number);
            // A number out of double's range, such as 1e999, is reported as an error and left to
            // the library.
            if (error != std::errc() || end != at_ || !std::isfinite(number)) return false;
            made.kind_ = Kind::Float;
            made.float_ = number;
#else
            // A standard library without a float reader (the page's): the library reads them.
            return false;
#endif
        }
        stack_.push_back(made);
        return true;
    }

    bool QuickArray(int depth) {
        ++at_;
        SkipSpace();
        const std::size_t base = stack_.size();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            Close(base, Kind::Array);
            return true;
        }
        while (true) {
            // A trailing comma fails here: in "[1,]" the next value would start with the closing
            // bracket, which no case accepts.
            if (!QuickValue(depth)) return false;
            SkipSpace();
            if (at_ == end_) return false;
            if (*at_ == ']') break;
            if (*at_ != ',') return false;
            ++at_;
            SkipSpace();
        }
        ++at_;
        Close(base, Kind::Array);
        return true;
    }

    bool QuickObject(int depth) {
        ++at_;
        SkipSpace();
        // From base upwards the stack holds just this object's finished members, since nested
        // containers have already been closed to one value each. The search for repeated keys
        // relies on that.
        const std::size_t base = stack_.size();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            Close(base, Kind::Object);
            return true;
        }
        while (true) {
            std::string_view key;
            if (at_ == end_ || *at_ != '"' || !QuickText(key)) return false;
            // A repeated key: which of its values counts is the library's to say.
            for (std::size_t i = base; i < stack_.size(); ++i)
                if (stack_[i].key_ == key) return false;
            SkipSpace();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            SkipSpace();
            if (!QuickValue(depth)) return false;
            // Set only now, because the value is not on the stack until QuickValue has pushed it.
            stack_.back().key_ = key;
            SkipSpace();
            if (at_ == end_) return false;
            if (*at_ == '}') break;
            if (*at_ != ',') return false;
            ++at_;
            SkipSpace();
        }
        ++at_;
        Close(base, Kind::Object);
        return true;
    }

    LevelJson& document_;
    const char* at_;
    const char* end_;
    std::vector<Value> stack_;
};

LevelJson LevelJson::Parse(std::string_view text) {
    LevelJson document;
    Builder builder(document, text);
    if (!builder.Quick()) {
        // Without this, leftovers of the failed reading would stay in the array, and the stack
        // would hold more than the root.
        builder.Reset();
        builder.Copy(nlohmann::ordered_json::parse(text.begin(), text.end()));
    }
    builder.Finish();
    return document;
}

// Must run after the last insert into values_, as a reallocation would leave the pointers
// dangling. Moving the document afterwards is fine, because a moved vector hands over its buffer.
// The root is linked separately since it lies outside the array; empty containers keep a null
// pointer.
void LevelJson::Link() {
    for (Value& value : values_)
        if (value.count_ > 0) value.children_ = values_.data() + value.first_;
    if (root_.count_ > 0) root_.children_ = values_.data() + root_.first_;
}

// Scans the members in order, so the cost grows with their number. The result points into the
// document and lives only as long as it does.
const LevelJson::Value* LevelJson::Value::Find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    for (uint32_t i = 0; i < count_; ++i)
        if (children_[i].key_ == key) return &children_[i];
    return nullptr;
}

// Integers beyond 2^53 may be rounded, as a double cannot hold them all exactly. Anything that is
// not a number gives 0, so check is_number() where 0 is a meaningful value.
double LevelJson::Value::Number() const {
    switch (kind_) {
        case Kind::Integer:
            return static_cast<double>(integer_);
        case Kind::Unsigned:
            return static_cast<double>(unsigned_);
        case Kind::Float:
            return float_;
        default:
            return 0;
    }
}
