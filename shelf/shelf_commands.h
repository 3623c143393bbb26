#pragma once
// The commands behind the buttons of the shelf–goods window. Each command that changes data
// tests the user's right first and asks before it deletes; the change itself is an operation
// of the shelf register (one server transaction, nothing left queued when it fails), whose
// failure the command shows as "操作失败！" followed by the error's message.

namespace vorbel {

class TfrmSpShelfAssign;

namespace commands {

void AddShelf(TfrmSpShelfAssign &window);          // "增加货架"
void EditShelf(TfrmSpShelfAssign &window);         // "修改货架"
void DeleteShelf(TfrmSpShelfAssign &window);       // "删除货架"
void RemoveAllGoods(TfrmSpShelfAssign &window);    // "删除货架商品"
void AddGoods(TfrmSpShelfAssign &window);          // "增加商品"
void RemoveGoods(TfrmSpShelfAssign &window);       // "删除商品"
void Print(TfrmSpShelfAssign &window);             // "打印&P"
void Design(TfrmSpShelfAssign &window);            // "设计&R"
void Locate(TfrmSpShelfAssign &window);            // "定位&O"
void Filter(TfrmSpShelfAssign &window);            // "过滤&T"
void ChooseColumns(TfrmSpShelfAssign &window);     // "设置&Z"
// "撤销&U", Ctrl+Z: undoes the newest `count` changes of the window, newest first, each in a
// transaction of its own, under the right each change needed; stops at the first that fails.
void Undo(TfrmSpShelfAssign &window, int count = 1);
// "标签…": shelf labels for the selected shelves when the shelves grid was worked in last,
// price tags for the selected goods of the shelf otherwise (the current row when none is
// selected). Needs no right.
void Labels(TfrmSpShelfAssign &window);
void CheckShelf(TfrmSpShelfAssign &window);        // "盘点货架…" (shelf_check_command.cpp)

} // namespace commands
} // namespace vorbel
