#pragma once
// Answers the windows that come up while a step runs (a menu, a modal dialog), each with the
// next of a list of steps, once it is shown and its own event loop runs. Unlike a timer armed
// before the step, it also answers a window that comes a moment later (a button's letter
// clicks it after showing the press) or that a step brings up from inside another window.

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testing_support {

class ModalAnswers : public QObject {
public:
    // A step answers the window shown, or returns false when it is not the window it is for.
    using Step = std::function<bool(QWidget *shown)>;
    explicit ModalAnswers(QList<Step> steps) : m_steps(std::move(steps)) { qApp->installEventFilter(this); }

    // A step for every window of type T, as many as come.
    template <class T>
    static Step each(std::function<void(T *)> answer)
    {
        return [answer](QWidget *w) {
            auto *t = qobject_cast<T *>(w);
            if (t)
                answer(t);
            return t != nullptr;
        };
    }
    // Keeps answering windows of type T with `answer` for as long as this lives.
    template <class T>
    explicit ModalAnswers(std::function<void(T *)> answer) : m_repeat(each<T>(std::move(answer)))
    {
        qApp->installEventFilter(this);
    }

    bool done() const { return m_steps.isEmpty(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !w->isWindow())
            return false;
        QTimer::singleShot(0, w, [this, w] {
            if (m_repeat) {
                m_repeat(w);
                return;
            }
            if (m_steps.isEmpty())
                return;
            // Taken before it runs: the step may bring up the next window itself.
            const Step step = m_steps.takeFirst();
            if (!step(w))
                m_steps.prepend(step);
        });
        return false;
    }

private:
    QList<Step> m_steps;
    Step m_repeat;
};

} // namespace testing_support
