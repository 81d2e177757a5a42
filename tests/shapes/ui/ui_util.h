#pragma once
// Driving the modal dialogs of the shape library as a user does: what to do once the dialog is
// up is queued before the dialog runs.
#include "libmanager.h"
#include "picturecheck.h"
#include "shapetest_util.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace shapetest {

// Runs `drive` on the next modal dialog that comes up (and on any dialog it opens in turn).
inline void whenModal(std::function<void(QWidget*)> drive)
{
    QTimer::singleShot(0, qApp, [drive]() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            whenModal(drive);
            return;
        }
        drive(w);
    });
}

template <class T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

inline void click(QWidget* dlg, const char* name)
{
    if (auto* b = child<QPushButton>(dlg, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

// A key press as the keyboard sends it, for keys QTest has no character for.
inline void pressKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Typing text as an input method commits it (QTest types only ASCII).
inline void commitText(QWidget* w, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(w, &event);
}

inline QPoint itemCentre(QListWidget* list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

inline void clickItem(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, itemCentre(list, row));
}

inline void doubleClickItem(QListWidget* list, int row)
{
    // A double click is a press, a release and then a double-click event.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, itemCentre(list, row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, itemCentre(list, row));
}

inline void clickTab(QTabBar* tabs, int index)
{
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
}

// A library manager that answers a copy of a record, or cancels when none is set.
class FakeManager : public CVor_LibraryManager
{
public:
    FakeManager() { m_previous = Kurvel_SetLibraryManager(this); }
    ~FakeManager() override { Kurvel_SetLibraryManager(nullptr); }
    std::unique_ptr<CVor_ModelRecord> pick(int start) override
    {
        ++picks;
        lastStart = start;
        return answer ? std::make_unique<CVor_ModelRecord>(answer) : nullptr;
    }
    void manage(int start, int maintenance) override { managed.push_back({start, maintenance}); }

    CVor_ModelRecord* answer = nullptr;
    int picks = 0;
    int lastStart = -1;
    std::vector<std::pair<int, int>> managed;
    CVor_LibraryManager* m_previous = nullptr;
};

// A thumbnail list as a picture of its dialog shows it: every thumbnail in sight shows its drawing,
// and the chosen one (-1: none) alone carries the selection colour.
inline void expectThumbnails(const QImage& img, const QWidget* top, const QListWidget* list, int chosen)
{
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    int seen = 0;
    for (int i = 0; i < list->count(); ++i) {
        const QModelIndex index = list->model()->index(i, 0);
        const QRect at = korvo_test::itemPlaceIn(list, index, top);
        if (at.size() != list->visualRect(index).size())
            continue; // partly or wholly out of sight
        ++seen;
        EXPECT_GT(korvo_test::inkIn(img, at), 30) << "thumbnail " << i;
        EXPECT_EQ(korvo_test::pixelsNear(img, at, highlight, 10) > at.width(), i == chosen) << "thumbnail " << i;
    }
    EXPECT_GT(seen, 1);
}

} // namespace shapetest
