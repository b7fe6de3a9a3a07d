#pragma once
// Layout helpers of the shell's screens: a text drawn on a chosen layer above the sprites
// around it, and a list that lays out copies of an item in rows and columns.
#include <string>

#include "platform/node.h"

// Puts its node on a drawing layer and order when it wakes (for text over sprites).
class SortText : public tb::CloneableComponent<SortText> {
  public:
    int sortingLayerName = 0;
    int sortingOrder = 0;

    void Awake() override;
};

// A list of `itemCount` copies of an item template in `columnCount` columns, `width` world
// units across, filled row by row from the top left. Each copy is scaled to its column's width
// and named after the list: "<list> item at (<index>,<row from 1>)". The list's height follows.
class ScrollableList : public tb::Component {
  public:
    tb::Node* item = nullptr;  // the template (left out of the list)
    tb::Vec2 itemSize{1, 1};   // the template's own size
    int itemCount = 10;
    int columnCount = 1;
    float width = 8.f;
    float height = 0;  // set when the list is laid out

    void Awake() override;

    // Rows needed for the items: every item gets a place.
    static int RowsFor(int items, int columns);
};
