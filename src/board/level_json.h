#pragma once
// A level document as parsed JSON, read in place: the values lie in one array, texts point into
// the document's own text where they can, and objects keep their members in document order.
// What the common reader library would give for the same text, without its allocation per value.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class LevelJson {
  public:
    enum class Kind : uint8_t { Null, Boolean, Integer, Unsigned, Float, Text, Array, Object };

    class Value;
    // A member of an object: its name and its value.
    struct Member {
        std::string_view key;
        const Value& value;
    };

    class Value {
      public:
        bool is_object() const { return kind_ == Kind::Object; }
        bool is_array() const { return kind_ == Kind::Array; }
        bool is_string() const { return kind_ == Kind::Text; }
        bool is_number() const {
            return kind_ == Kind::Integer || kind_ == Kind::Unsigned || kind_ == Kind::Float;
        }
        bool is_number_integer() const { return kind_ == Kind::Integer || kind_ == Kind::Unsigned; }
        bool is_number_unsigned() const { return kind_ == Kind::Unsigned; }
        Kind kind() const { return kind_; }

        // Elements of an array, members of an object; 0 for anything else.
        std::size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        // The element at index of an array (index below size()).
        const Value& operator[](std::size_t index) const { return children_[index]; }
        // The first member called key of an object, or nullptr (and for anything not an object).
        const Value* Find(std::string_view key) const;

        std::string_view Text() const { return text_; }
        int64_t Integer() const { return integer_; }
        uint64_t Unsigned() const { return unsigned_; }
        // Any number, as a double.
        double Number() const;
        bool Boolean() const { return boolean_; }

        // Walks the members of an object in document order.
        class MemberIterator {
          public:
            explicit MemberIterator(const Value* at) : at_(at) {}
            Member operator*() const { return {at_->key_, *at_}; }
            MemberIterator& operator++() {
                ++at_;
                return *this;
            }
            bool operator!=(const MemberIterator& other) const { return at_ != other.at_; }

          private:
            const Value* at_;
        };
        struct Members {
            const Value* first;
            const Value* last;
            MemberIterator begin() const { return MemberIterator(first); }
            MemberIterator end() const { return MemberIterator(last); }
        };
        Members items() const {
            return kind_ == Kind::Object ? Members{children_, children_ + count_}
                                         : Members{nullptr, nullptr};
        }

      private:
        friend class LevelJson;
        Kind kind_ = Kind::Null;
        bool boolean_ = false;
        uint32_t count_ = 0;
        // Where the children lie in the document's array while it is parsed, then the pointer.
        std::size_t first_ = 0;
        const Value* children_ = nullptr;
        std::string_view key_;  // its name, when it is a member of an object
        std::string_view text_;
        int64_t integer_ = 0;
        uint64_t unsigned_ = 0;
        double float_ = 0;
    };

    // Parses a whole document. Text that the quick reading does not take (escapes, characters
    // beyond ASCII in texts, repeated keys, a syntax error, ...) is parsed by the reader library,
    // which throws its own errors for what it refuses; the document is then copied from its result.
    // The text must outlive the document.
    static LevelJson Parse(std::string_view text);

    const Value& root() const { return root_; }

    LevelJson() = default;
    LevelJson(LevelJson&&) = default;
    LevelJson& operator=(LevelJson&&) = default;

  private:
    class Builder;
    // Gives every value's children their place in values_, once it no longer grows.
    void Link();

    Value root_;
    std::vector<Value> values_;
    // Texts that do not stand as they are in the document's text (copied from the library's
    // result); a deque, so that views into them stay valid as it grows.
    std::deque<std::string> owned_;
};
