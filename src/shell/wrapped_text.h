#pragma once
// Shows a text that may be longer than a line as a few centred lines broken between words. The
// source keeps the whole text (what the game sets and the tools read); the lines follow it.
#include <string>
#include <vector>

#include "platform/node.h"

class WrappedText : public tb::Component {
  public:
    tb::TextRenderer* source = nullptr;  // hidden; holds the whole text
    std::vector<tb::TextRenderer*> lines;
    size_t width = 30;  // letters a line holds

    void Update(float dt) override;

    // The lines of `text` broken between words so that each holds at most `width` letters
    // (a longer word stands alone); the last line ends in "..." when more would not fit.
    static std::vector<std::string> Wrap(const std::string& text, size_t width, size_t maxLines);

    // Makes `count` lines below the source's node, `spacing` apart, centred on it, with the
    // source's look.
    static WrappedText* Attach(tb::Node& node, tb::TextRenderer& source, size_t width, int count,
                               float spacing);

  private:
    std::string shown_;
    bool first_ = true;
};
