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

} // namespace commands
} // namespace vorbel
