#include "board/border_painter.h"

void Border::SetProperties(BorderData::BorderType, const std::string&) {}
BorderPainter::BorderPainter() = default;
void BorderPainter::CreateBorders(const std::vector<Grid*>&) {}
void BorderPainter::CreateBorder(Grid*) {}
std::unique_ptr<tb::Node> BorderPainter::CreateNewBorder() {
    return nullptr;
}
