// The store and debt notes: per type and per store, and the note editor's rules. The screens are kept as pictures
// in the run's picture folder.
#include "features/notes/presentation/tool_note_list_page.h"
#include "features/tools/tool_pages_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using tool_pages_fixture::AiToolsPages;

// Pages are deleted and created anew between the steps, so notes seen later must come from storage
// and not from a page's memory.
TEST_F(AiToolsPages, NotesPerTypeAndStore)
{
    // The time is cut to the minute, while text that is no timestamp comes back unchanged.
    EXPECT_EQ(ToolNoteListPage::prettyTime(u"2026-07-09T08:05:00.000"_s), u"2026-07-09 08:05"_s);
    EXPECT_EQ(ToolNoteListPage::prettyTime(u"昨天"_s), u"昨天"_s);
    // Read before any sign-in, so the key ends in guest; once storeBoss has run for user 1 it ends
    // in store_user_1.
    EXPECT_EQ(ToolNoteListPage::storageKey(u"note"_s), u"store_notes_note_guest"_s);

    storeBoss(u"1"_s);
    auto *repair = show(new ToolNoteListPage({{u"type"_s, u"repair"_s}, {u"name"_s, u" 维修单 "_s}}));
    // The name from the query is trimmed and used as the title; the debt page below gets no name
    // and falls back to one for its type.
    EXPECT_EQ(repair->typeName(), u"维修单"_s);
    EXPECT_EQ(ToolNoteListPage::storageKey(repair->type()), u"store_notes_repair_store_user_1"_s);
    delete repair;

    auto *debts = show(new ToolNoteListPage({{u"type"_s, u"debt"_s}}));
    EXPECT_EQ(debts->typeName(), u"欠账记录"_s);
    ToolNote debt;
    debt.id = u"1"_s;
    debt.name = u"张三"_s;
    debt.phone = u"13800000000"_s;
    debt.amount = u"300"_s;
    debt.createdAt = u"2026-07-09T08:05:00.000"_s;
    runTask(debts->applyEdited(debt, false));
    EXPECT_EQ(toast(), u"已添加"_s);
    EXPECT_TRUE(textsOf(debts).contains(u"创建时间: 2026-07-09 08:05"_s));
    pumpEvents(30);
    keep(debts, u"tool_notes_debt"_s);
    delete debts;

    storeBoss(u"2"_s);
    auto *other = show(new ToolNoteListPage({{u"type"_s, u"debt"_s}}));
    EXPECT_TRUE(other->notes().isEmpty()) << "store 2 does not see store 1's debts";
    delete other;
    storeBoss(u"1"_s);
    auto *mine = show(new ToolNoteListPage({{u"type"_s, u"debt"_s}}));
    // Fatal, because the steps below act on this one note, which store 1 must still find after
    // store 2 was signed in.
    ASSERT_EQ(mine->notes().size(), 1);
    // A number that cannot be dialled is copied to the clipboard, and the toast says so.
    runTask(mine->makeCall(u"abc"_s));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"abc"_s);
    EXPECT_EQ(toast(), u"拨号失败，已复制电话"_s);
    runTask(mine->deleteNote(u"1"_s));
    EXPECT_TRUE(mine->notes().isEmpty());
}


TEST_F(AiToolsPages, NoteEditorRulesAndPictureLimit)
{
    ToolNoteEditorDialog debt(u"debt"_s, u"欠账记录"_s, std::nullopt, window.get());
    debt.nameField()->setText(u"张三"_s);
    debt.phoneField()->setText(u"138"_s);
    EXPECT_EQ(debt.validationMessage(), u"请输入欠账金额"_s);
    // The name and phone are filled but the amount is not, so save() must leave the result empty;
    // only the next save, with 12.5, gives one.
    debt.save();
    EXPECT_FALSE(debt.result());
    debt.amountField()->setText(u"12.5"_s);
    debt.save();
    ASSERT_TRUE(debt.result());
    EXPECT_EQ(debt.result()->amount, u"12.5"_s);

    ToolNoteEditorDialog note(u"note"_s, u"门店便签"_s, std::nullopt, window.get());
    EXPECT_EQ(note.amountField(), nullptr);
    note.show();
    EXPECT_EQ(note.validationMessage(), u"请输入姓名"_s);
    // The files do not exist, so the limit has to count the listed paths and not the pictures that
    // load.
    note.setImages(QStringList(6, u"/nowhere.png"_s));
    pumpEvents(20);
    EXPECT_EQ(note.findChild<QPushButton *>(u"noteImageAdd"_s), nullptr) << "six pictures hide the + tile";
    // Removing one leaves five, below the limit, and the add tile returns once the events have
    // run.
    note.findChildren<QPushButton *>(u"noteImageRemove"_s).first()->click();
    pumpEvents(20);
    EXPECT_NE(note.findChild<QPushButton *>(u"noteImageAdd"_s), nullptr);
}
