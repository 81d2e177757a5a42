#pragma once
// The undo store of an editable table: whole-table snapshots, newest first. The head of the undo
// list is the state the table is in; the lists below it are the states before. Undo moves the head
// to the redo list and copies the new head into the table; redo does the reverse. A new snapshot
// empties the redo list.
//
// T is a table type with
//   T(CVor_UndoSnapshot)      a constructor for snapshots: the table without reading any file
//                             (settings files, rule files), since a snapshot is only a container;
//   void copy(const T*)       what a snapshot holds and what undo and redo restore;
//   void setPageTo(int, int)  and int getCurPage(), to re-lay the page shown after a restore.
// and optionally
//   void takeUndoSnapshot(const T&)  what copy would take, held in a compact form that copy
//                             restores from; without it a snapshot is taken with copy.
#include <deque>
#include <memory>

struct CVor_UndoSnapshot
{
};

template <class T>
class CVor_Undo
{
public:
    explicit CVor_Undo(int depth = 8) : m_depth(depth < 1 ? 1 : depth) {}
    virtual ~CVor_Undo() = default;
    CVor_Undo(const CVor_Undo&) = delete;
    CVor_Undo& operator=(const CVor_Undo&) = delete;

    // Records the table's current state as the new head; drops the oldest beyond the depth and
    // every redo snapshot.
    void add(const T& table)
    {
        auto snapshot = std::make_unique<T>(CVor_UndoSnapshot{});
        take(*snapshot, table, 0);
        trimForOneMore();
        m_undo.push_front(std::move(snapshot));
        m_redo.clear();
    }

    int canUndo() const { return m_undo.size() > 1 ? 1 : 0; }
    int canRedo() const { return m_redo.empty() ? 0 : 1; }

    // Goes back one state; false (and nothing changes) when there is none.
    bool undo(T& table)
    {
        if (!canUndo())
            return false;
        m_redo.push_front(std::move(m_undo.front()));
        m_undo.pop_front();
        table.copy(m_undo.front().get());
        table.setPageTo(table.getCurPage(), 1);
        return true;
    }

    // Goes forward one state; false (and nothing changes) when nothing was undone.
    bool redo(T& table)
    {
        if (!canRedo())
            return false;
        std::unique_ptr<T> r = std::move(m_redo.front());
        m_redo.pop_front();
        trimForOneMore();
        // The redone state becomes the head as it is: a copy of it would hold the same.
        table.copy(r.get());
        m_undo.push_front(std::move(r));
        table.setPageTo(table.getCurPage(), 1);
        return true;
    }

    void clear()
    {
        m_undo.clear();
        m_redo.clear();
    }

    int getDepth() const { return m_depth; }
    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }
    // The newest snapshot (the state the table should be in), or null.
    const T* head() const { return m_undo.empty() ? nullptr : m_undo.front().get(); }

private:
    template <class U>
    static auto take(U& snapshot, const U& table, int) -> decltype(snapshot.takeUndoSnapshot(table), void())
    {
        snapshot.takeUndoSnapshot(table);
    }
    template <class U>
    static void take(U& snapshot, const U& table, long)
    {
        snapshot.copy(&table);
    }

    // Keeps at most depth + 1 snapshots once one more is put at the head.
    void trimForOneMore()
    {
        while (int(m_undo.size()) > m_depth)
            m_undo.pop_back();
    }

    std::deque<std::unique_ptr<T>> m_undo;
    std::deque<std::unique_ptr<T>> m_redo;
    int m_depth;
};
