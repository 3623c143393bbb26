/*
 * Turns a sorted goods list into four pages of tab-separated text with a summary above them. The
 * constructor makes the text of each group and passes it to addGroup(), which adds a tab and
 * remembers its page. Tabs and pages are added in step, so one index serves the current tab,
 * groupText() and the copy button. The dialog writes nothing itself: the add button merely accepts
 * it, and the caller acts on that.
 */
#include "goods_list_preview.h"

#include "common/window_font.h"
#include "platform/data_list.h"
#include "platform/enter_as_tab.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vorbel {
namespace {

constexpr int kShownText = 80; // characters of a text as read; a longer one is cut, its length told

// A text as read, on one line: line breaks and tabs made visible, a very long text cut.
QString shown(const QString &text)
{
    // Each control character is replaced by one visible sign, so a cell that holds a tab or a line
    // break cannot split its row when the page is copied into a spreadsheet. A Windows line break,
    // being two characters, gives two signs.
    QString out;
    const qsizetype n = qMin<qsizetype>(text.size(), kShownText);
    out.reserve(n + 16);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            out += QChar(0x21B5); // ↵
        else if (c == QLatin1Char('\t'))
            out += QChar(0x2192); // →
        else if (c.unicode() < 32)
            out += QChar(0xFFFD);
        else
            out += c;
    }
    // The length told is that of the whole text: one of 100 characters shows its first 80, then
    // the note with 100.
    if (text.size() > kShownText)
        out += QStringLiteral("…（共%1个字符）").arg(text.size());
    return out;
}

QString goodsColumns(const GoodsToAdd &g, const QString &priceFormat)
{
    const QVariant price = g.snprc;
    const QString priceText = price.isNull() ? QString() : plat::formatNumber(price.toDouble(), priceFormat);
    // The order must match the titles in goodsText(), where the line number comes first and these
    // five follow.
    return QStringList{g.inCode, g.barcode.toString(), g.fname.toString(), g.specs.toString(), priceText}.join(QLatin1Char('\t'));
}

QString goodsText(const QVector<GoodsListEntry> &entries, const QString &priceFormat)
{
    QStringList lines{QStringLiteral("行号\t商品编码\t商品条码\t商品名称\t规格\t零售价")};
    lines.reserve(entries.size() + 1);
    for (const GoodsListEntry &e : entries)
        lines << QString::number(e.line) + QLatin1Char('\t') + goodsColumns(e.goods, priceFormat);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TfrmGoodsListPreview::TfrmGoodsListPreview(const GoodsListPreview &preview, const QString &priceFormat, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGoodsListPreview"));
    setWindowTitle(QStringLiteral("商品清单预览 - 货架") + preview.shelfCode);
    setFont(WindowFont(14));
    resize(680, 440);

    auto *column = new QVBoxLayout(this);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    lblSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The first two numbers count goods, the last two count lines of the list.
    QString summary = QStringLiteral("货架%1：将增加%2种商品，已在货架上%3种，未找到%4行，重复%5行。")
                          .arg(preview.shelfCode)
                          .arg(preview.toAdd.size())
                          .arg(preview.onShelf.size())
                          .arg(preview.notFound.size())
                          .arg(preview.repeated.size());
    if (preview.headerLine > 0)
        summary += QStringLiteral("第%1行是标题行，未计入。").arg(preview.headerLine);
    lblSummary->setText(summary);
    column->addWidget(lblSummary);

    tabGroups = new QTabWidget(this);
    tabGroups->setObjectName(QStringLiteral("tabGroups"));
    column->addWidget(tabGroups, 1);
    // The order of the four addGroup() calls fixes the group numbers: groupText() and the counts
    // array below rely on it, so a new group has to be placed in all of them alike.
    addGroup(QStringLiteral("将增加"), int(preview.toAdd.size()), goodsText(preview.toAdd, priceFormat));
    addGroup(QStringLiteral("已在货架上"), int(preview.onShelf.size()), goodsText(preview.onShelf, priceFormat));
    {
        QStringList lines{QStringLiteral("行号\t读到的内容")};
        for (const GoodsListEntry &e : preview.notFound)
            lines << QString::number(e.line) + QLatin1Char('\t') + shown(e.text);
        addGroup(QStringLiteral("未找到"), int(preview.notFound.size()), lines.join(QLatin1Char('\n')));
    }
    {
        QStringList lines{QStringLiteral("行号\t读到的内容\t商品编码\t商品名称\t首次出现的行")};
        for (const GoodsListEntry &e : preview.repeated)
            lines << QStringList{QString::number(e.line), shown(e.text), e.goods.inCode, e.goods.fname.toString(),
                                 QString::number(e.firstLine)}
                         .join(QLatin1Char('\t'));
        addGroup(QStringLiteral("重复"), int(preview.repeated.size()), lines.join(QLatin1Char('\n')));
    }
    // The first group that holds anything is shown first.
    const int counts[4] = {int(preview.toAdd.size()), int(preview.onShelf.size()), int(preview.notFound.size()),
                           int(preview.repeated.size())};
    // With toAdd and onShelf empty and two lines not found, the loop stops at index 2 and opens
    // that tab. When all groups are empty the first tab stays.
    for (int i = 0; i < 4; ++i)
        if (counts[i] > 0) {
            tabGroups->setCurrentIndex(i);
            break;
        }

    auto *buttons = new QHBoxLayout;
    btnCopy = new QPushButton(QStringLiteral("复制"), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnAddList = new QPushButton(QStringLiteral("增加&A"), this);
    btnAddList->setObjectName(QStringLiteral("btnAddList"));
    btnAddList->setEnabled(!preview.toAdd.isEmpty());
    btnCancel = new QPushButton(QStringLiteral("取消&C"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnCopy, btnAddList, btnCancel})
        b->setAutoDefault(false); // Enter moves the focus on; it never presses a button
    buttons->addWidget(btnCopy);
    buttons->addStretch();
    buttons->addWidget(btnAddList);
    buttons->addWidget(btnCancel);
    column->addLayout(buttons);

    connect(btnCopy, &QPushButton::clicked, this, &TfrmGoodsListPreview::copyShown);
    connect(btnAddList, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    plat::EnterAsTab::install(this);
}

QPlainTextEdit *TfrmGoodsListPreview::addGroup(const QString &name, int count, const QString &text)
{
    auto *page = new QPlainTextEdit(tabGroups);
    // The number is the size before the page is appended below, so the names run from txtGroup0
    // and agree with the index groupText() takes.
    page->setObjectName(QStringLiteral("txtGroup%1").arg(m_groups.size()));
    page->setReadOnly(true);
    page->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops lie 16 digits apart. A longer cell runs past its stop and shifts the rest of its
    // row on the screen, but the text copied keeps its columns.
    page->setTabStopDistance(QFontMetrics(page->font()).horizontalAdvance(QLatin1Char('0')) * 16);
    page->setPlainText(text);
    // The count is passed in because the text also holds a title line, so counting its lines would
    // give one too many.
    tabGroups->addTab(page, QStringLiteral("%1(%2)").arg(name).arg(count));
    m_groups << page;
    return page;
}

QString TfrmGoodsListPreview::groupText(int group) const
{
    // An index outside the pages gives an empty text, including the -1 that QTabWidget returns
    // when it has no current tab.
    return group >= 0 && group < m_groups.size() ? m_groups.at(group)->toPlainText() : QString();
}

QString TfrmGoodsListPreview::summary() const
{
    return lblSummary->text();
}

void TfrmGoodsListPreview::copyShown()
{
    // The whole page is copied with its title line, whatever part of it is selected.
    QGuiApplication::clipboard()->setText(groupText(tabGroups->currentIndex()));
}

} // namespace vorbel
