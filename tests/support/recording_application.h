#pragma once
// An application object for tests: it records every message box instead of showing it and
// answers each with the next queued answer (IDOK, or IDYES for a Yes/No box, when none is
// queued), so no test ever blocks on a box.

#include "platform/application.h"

#include <QList>
#include <QString>

namespace testing_support {

struct ShownBox {
    QString text;
    QString caption;
    unsigned short style = 0;
    QString details; // shown under the text
};

class RecordingApplication : public plat::Application {
    Q_OBJECT
public:
    using plat::Application::Application;

    int messageBox(const QString &text, const QString &caption, unsigned short style) override;

    void queueAnswer(int answer) { m_answers.append(answer); }
    QList<ShownBox> boxes;
    // Texts of the boxes shown so far, in order.
    QStringList texts() const;
    void clear() { boxes.clear(); }

signals:
    // A box was shown (and recorded); emitted before it is answered, as the user would see it.
    void boxShown(const QString &text);

private:
    QList<int> m_answers;
};

} // namespace testing_support
