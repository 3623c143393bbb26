/*
 * Paints four arrow buttons and keeps their enabled state in step with the list behind a data
 * source. Clicks and calls from code both end in press, which moves the list's current row and
 * then calls updateButtons; the data source's signals lead to updateButtons as well. The values of
 * Button double as indexes into the hints, the object names and m_buttons, so their order must
 * change in all of these together.
 */
#include "db_navigator.h"
#include "error.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace plat {
namespace {

// An arrow picture: a triangle pointing left or right, with a bar for first and last.
QIcon arrowIcon(DbNavigator::Button which, const QColor &colour)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents; without the fill, stray pixels would show around the
    // arrow.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const bool left = which == DbNavigator::First || which == DbNavigator::Prior;
    QPainterPath triangle;
    // The tip lies at x = 5 for a left arrow and x = 11 for a right one, so the two-pixel bars
    // below (x 3 to 5, and 11 to 13) just touch it.
    if (left) {
        triangle.moveTo(11, 3);
        triangle.lineTo(5, 8);
        triangle.lineTo(11, 13);
    } else {
        triangle.moveTo(5, 3);
        triangle.lineTo(11, 8);
        triangle.lineTo(5, 13);
    }
    triangle.closeSubpath();
    p.drawPath(triangle);
    if (which == DbNavigator::First)
        p.drawRect(3, 3, 2, 10);
    if (which == DbNavigator::Last)
        p.drawRect(11, 3, 2, 10);
    return QIcon(pixmap);
}

} // namespace

DbNavigator::DbNavigator(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("记录导航"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QString hints[4] = {QStringLiteral("第一条"), QStringLiteral("上一条"), QStringLiteral("下一条"),
                              QStringLiteral("最后一条")};
    const char *names[4] = {"btnFirst", "btnPrior", "btnNext", "btnLast"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(names[i]));
        b->setIcon(arrowIcon(Button(i), palette().color(QPalette::ButtonText)));
        b->setToolTip(hints[i]);
        b->setAccessibleName(hints[i]);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
        m_buttons[i] = b;
        // i is captured by value, so each button keeps its own index after the loop has ended.
        connect(b, &QToolButton::clicked, this, [this, i]() { press(Button(i)); });
    }
    // There is no source yet, so this disables all four.
    updateButtons();
}

void DbNavigator::setDataSource(DataSource *source)
{
    // Only the connections made here are dropped, by handle. Without this, a former source would
    // go on triggering updates. A handle whose source is already destroyed does no harm.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections << connect(source, &DataSource::dataChanged, this, &DbNavigator::updateButtons)
                      << connect(source, &DataSource::currentRowChanged, this, &DbNavigator::updateButtons)
                      << connect(source, &DataSource::stateChanged, this, &DbNavigator::updateButtons)
                      << connect(source, &DataSource::dataListChanged, this, &DbNavigator::updateButtons);
    }
    // The signals tell only of later changes; the state the source has now, or a null source, is
    // taken up here.
    updateButtons();
}

void DbNavigator::press(Button which)
{
    // m_source is a QPointer and reads as null once the source is destroyed, so a late press does
    // nothing.
    DataList *list = m_source ? m_source->dataList() : nullptr;
    if (!list || !list->isOpen())
        return;
    // Moving may fail, for instance when next has to read further rows. A plat::Error is handed to
    // the data source here, since an exception must not travel through Qt's signal delivery.
    try {
        switch (which) {
        case First: list->first(); break;
        case Prior: list->prior(); break;
        case Next: list->next(); break;
        case Last: list->last(); break;
        }
    } catch (const Error &e) {
        m_source->reportError(e.message());
    }
    // Reached after a failed move too, so the buttons show the row where the list really stands.
    updateButtons();
}

// Without rows both ends count as reached, and all four buttons go off. With 50 records held and
// the current row at 49, next and last stay enabled as long as canFetchMore is true.
void DbNavigator::updateButtons()
{
    const DataList *list = m_source ? m_source->dataList() : nullptr;
    const bool rows = list && list->isOpen() && !list->isEmpty();
    const bool atFirst = !rows || list->currentRow() <= 0;
    // Rows not read yet lie beyond the last row held: "next" and "last" read them.
    const bool atLast = !rows || (list->currentRow() >= list->recordCount() - 1 && !list->canFetchMore());
    m_buttons[First]->setEnabled(!atFirst);
    m_buttons[Prior]->setEnabled(!atFirst);
    m_buttons[Next]->setEnabled(!atLast);
    m_buttons[Last]->setEnabled(!atLast);
}

} // namespace plat
