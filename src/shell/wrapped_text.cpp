/*
 * Shows one long text as a stack of short lines. Attach hides the source and builds the child
 * renderers that stand in for it; from then on Update compares the source with the text it last
 * showed, and when that changed it passes the text through Wrap and shares out the result.
 */
#include "shell/wrapped_text.h"

std::vector<std::string> WrappedText::Wrap(const std::string& text, size_t width, size_t maxLines) {
    std::vector<std::string> out;
    std::string line;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        // At width 7, "one two three" gives "one two" (3 + 1 + 3 = 7) and then "three".
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out.push_back(line);
    if (maxLines > 0 && out.size() > maxLines) {
        out.resize(maxLines);
        out.back() += " ...";
    }
    return out;
}

void WrappedText::Update(float /*dt*/) {
    // An empty source equals the initial shown_, so first_ forces the first pass.
    if (!source || (!first_ && source->text == shown_)) return;
    first_ = false;
    shown_ = source->text;
    const std::vector<std::string> wrapped = Wrap(shown_, width, lines.size());
    // Lines beyond the wrapped text are blanked, or a shorter text would leave old words standing.
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i]->text = i < wrapped.size() ? wrapped[i] : "";
}

WrappedText* WrappedText::Attach(tb::Node& node, tb::TextRenderer& source, size_t width, int count,
                                 float spacing) {
    auto* wrap = node.AddComponent<WrappedText>();
    wrap->source = &source;
    wrap->width = width;
    source.visible = false;
    // Three lines spaced 1 apart sit at 1, 0 and -1.
    const float top = spacing * static_cast<float>(count - 1) / 2.f;
    for (int i = 0; i < count; ++i) {
        tb::Node* line = node.CreateChild("Line" + std::to_string(i + 1));
        line->localPosition = {0, top - spacing * static_cast<float>(i), 0};
        line->sortingLayer = node.sortingLayer;
        line->sortingOrder = node.sortingOrder;
        tb::TextRenderer& text = line->AddText("");
        text.size = source.size;
        text.color = source.color;
        text.outline = source.outline;
        text.font = source.font;
        wrap->lines.push_back(&text);
    }
    return wrap;
}
