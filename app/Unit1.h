#pragma once

#include "TopicTreeFile.h"

#include <QIcon>
#include <QMainWindow>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

namespace Ui { class TForm1; }

class Course;
class CourseSession;
class MediaPlayer;
class QLabel;
class QTimer;
class QTreeWidgetItem;
class StatusClock;
class TDataModule2;
class TForm3;
class TableCursor;

// The main window: the topic tree, the lesson page, the menu of lesson
// commands. The windows its commands open are made after it: it asks for
// them by its signals, except the picture window, which it is handed.
class TForm1 final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    TForm1(Course &course, CourseSession &session, QWidget *parent = nullptr);
    ~TForm1() override;

    // Binds the data-aware lesson title to the data module's lesson table; the
    // module is created after this window, so this comes after both exist.
    void attachDataModule(TDataModule2 &module);
    // The window "Рисунок, схема" shows its picture in.
    void attachPictureWindow(TForm3 &pictureWindow);

    // The application folder: the course's, captured once at creation.
    QString AppDir;

    static const QString OpenDialogFilter;
    static const QString AuthorCredit;

    // The tree as the topic file stores it, and back.
    QVector<TopicNode> topicNodes() const;
    void setTopicNodes(const QVector<TopicNode> &nodes);

    // The lesson editor's topic commands. A new topic's lesson row is posted
    // first; only then does its node join the tree: as the last child of the
    // selected node (`asChild`) or as its last sibling, or as the last root
    // when nothing is selected. Removing takes the selected node with its
    // subtree and the lesson row of its title; the tree then selects a
    // neighbour, which opens that lesson. Both throw AppError on a database
    // error. Only a tree they changed is written when the window closes.
    void addTopic(const QString &title, bool asChild);
    void removeSelectedTopic();
    // Shows or hides the "Редактирование" command, as the password decides.
    void setEditingVisible(bool visible);

public slots:
    void Timer1Timer();
    void TreeView1Change();
    void nn1Click();
    void nn2Click();
    void nn3Click();
    void nn4Click();
    void nn5Click();
    void N5Click();
    void N7Click();
    void N8Click();
    void BitBtn5Click();
    void BitBtn4Click();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();

signals:
    // "Редактирование", "Пароль" and "Начать тестирование" ask for their windows.
    void editorRequested();
    void passwordRequested();
    void testRequested();
    // The tree is written: closing the start screen then ends the program.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    void connectCommands();
    void updateLessonTitle();
    static void passFocus(QWidget *hiding, QWidget *shown);
    // The steps of a topic choice after its lesson row was looked up.
    void showLessonCommands();
    void showLessonPage(const QString &topic);
    std::optional<QString> existingLessonFile(const QString &column) const;
    QTreeWidgetItem *newTopicItem(const QString &text) const;

    std::unique_ptr<Ui::TForm1> ui;
    Course &m_course;
    CourseSession &m_session;
    TableCursor *m_lessons = nullptr;
    TForm3 *m_pictureWindow = nullptr;
    MediaPlayer *MediaPlayer1;
    MediaPlayer *MediaPlayer2;
    QTimer *Timer1;
    std::unique_ptr<StatusClock> m_clock;
    QLabel *m_credit;
    // Icons shared by every topic node: a large tree is built at once.
    QIcon m_topicIcon;
    QIcon m_openedTopicIcon;
};

extern TForm1 *Form1;
