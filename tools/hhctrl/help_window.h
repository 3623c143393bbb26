#pragma once
// The help window: a top-level window of its own (no owner, not modal) with the keyword index
// on the left, the topic on the right and a message line below. Esc closes it. It opens inside
// the screen of the window the user works in; opened from a modal dialog it stays usable in
// front of that dialog.

#include "chm_archive.h"
#include "keyword_index.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace hhctrl {

class ChmBrowser;

class HelpWindow : public QWidget {
    Q_OBJECT
    // For whoever needs to see what the window shows (tests among them).
    Q_PROPERTY(QString helpFile READ helpFile)
    Q_PROPERTY(QString topicUrl READ topicUrl)
    Q_PROPERTY(bool indexShown READ isIndexShown)
    Q_PROPERTY(QString message READ message)
    Q_PROPERTY(QStringList keywords READ keywords)
public:
    HelpWindow();
    ~HelpWindow() override;

    // Opens a help file, keeping it open when it is the one already shown. When it cannot be
    // read the index is emptied, the message line names the file and false is returned.
    bool openFile(const QString &path);
    const KeywordIndex &index() const { return m_index; }
    const ChmArchive &archive() const { return m_archive; }

    // Shows a topic of the open file and hides the index.
    void showTopic(const QString &local);
    // Shows the index with `typed` in its keyword box and the nearest keyword selected.
    void showIndex(const QString &typed);
    // The message line; an empty text hides it.
    void setMessage(const QString &text);
    // Shows the window in front, inside the available area of the screen that the user works
    // on (its first opening centred there), over a modal dialog when one is open.
    void showInFront();

    QString helpFile() const { return m_helpFile; }
    // The page shown ("/topic.htm", maybe with "#anchor"), or empty.
    QString topicUrl() const;
    bool isIndexShown() const;
    QString message() const;
    QStringList keywords() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillIndex();
    void selectNearest(const QString &text);
    void showSelectedKeyword();

    ChmArchive m_archive;
    KeywordIndex m_index;
    QString m_helpFile;

    QToolButton *m_btnIndex = nullptr;
    QToolButton *m_btnBack = nullptr;
    QToolButton *m_btnForward = nullptr;
    QWidget *m_indexPane = nullptr;
    QLineEdit *m_edtKeyword = nullptr;
    QListWidget *m_lstKeywords = nullptr;
    QPushButton *m_btnShow = nullptr;
    ChmBrowser *m_browser = nullptr;
    QLabel *m_lblMessage = nullptr;
    bool m_placed = false;
};

} // namespace hhctrl
