#include "after_paint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace plat {
namespace {

// Watches one widget until its next paint (or its patience runs out), then hands the work to
// the event loop and goes.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget *widget, QObject *context, std::function<void()> work, int patienceMs)
        : QObject(context), m_widget(widget), m_work(std::move(work))
    {
        widget->installEventFilter(this);
        m_patience.setSingleShot(true);
        connect(&m_patience, &QTimer::timeout, this, [this] { fire(); });
        m_patience.start(patienceMs);
    }
    ~PaintWatch() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Seen before the paint runs; the work is queued behind it.
        if (watched == m_widget && event->type() == QEvent::Paint)
            fire();
        return false;
    }

private:
    void fire()
    {
        if (m_fired)
            return;
        m_fired = true;
        m_patience.stop();
        if (m_widget)
            m_widget->removeEventFilter(this);
        QMetaObject::invokeMethod(parent(), std::move(m_work), Qt::QueuedConnection);
        deleteLater();
    }

    QPointer<QWidget> m_widget;
    std::function<void()> m_work;
    QTimer m_patience;
    bool m_fired = false;
};

} // namespace

void runAfterPaint(QWidget *widget, QObject *context, std::function<void()> work, int patienceMs)
{
    if (!context)
        return;
    if (!widget || !widget->isVisible()) {
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
        return;
    }
    new PaintWatch(widget, context, std::move(work), patienceMs);
}

} // namespace plat
