#pragma once
// The grid tools in a grid's own menu: "定位", "查找下一个" (F3, also while the grid has the
// focus), "过滤" and "选择列" on that grid, through the grid-tools library as the tool buttons
// run them, so that every grid of a window or dialog offers them under the mouse, also where
// no tool button stands.

namespace plat {
class DbGrid;
} // namespace plat

namespace vorbel {

void AddGridTools(plat::DbGrid *grid);

} // namespace vorbel
