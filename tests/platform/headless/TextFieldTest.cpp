// Headless text fields: typed text, the editing commands offered to the delegate first, and the
// field's own answers when the delegate leaves them.

#include "HeadlessView.h"
#include "HostView.h"
#include "TextField.h"

#include "ClassRegistry.h"
#include "Message.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace platform::headless;
using platform::objc::ClassRegistry;
using platform::objc::Object;
using platform::objc::Selector;

namespace {

// What the test's delegate heard, and whether it takes the commands; closeOnCommand makes it
// take the field out of its window and drop the test's reference, as an editor ending the edit.
struct DelegateLog {
    // The selectors the delegate was offered, in the order it received them.
    std::vector<std::string> commands;
    bool take = false;
    Object* closeOnCommand = nullptr;
};
// The log is global because recordCommand is a free function registered as a method. The fixture
// resets it for every test.
DelegateLog delegateLog;

// The arguments follow the receiver and selector in the order of
// control:textView:doCommandBySelector:. The headless field always passes a null text view here,
// which the checks rely on.
bool recordCommand(Object*, const Selector&, Object* control, Object* textView, const Selector& command)
{
    EXPECT_NE(control, nullptr);
    EXPECT_EQ(textView, nullptr);
    delegateLog.commands.push_back(command);
    // std::exchange clears the request before the field is removed. A later command therefore
    // never touches a field the test has already released.
    if (Object* field = std::exchange(delegateLog.closeOnCommand, nullptr)) {
        removeFromSuperview(field);
        field->release();
    }
    // True means the delegate handled the command, which stops the field's own answer such as a
    // key view move.
    return delegateLog.take;
}

struct TextFieldTest : testing::Test {
    TextFieldTest()
    {
        delegateLog = DelegateLog{};
        registerViewClasses(registry);
        // The delegate derives from the root class, not a view class, so textFieldState(delegate)
        // is null later.
        platform::objc::RuntimeClass* cls = registry.allocateClassPair(registry.rootClass(), "Delegate", 0);
        cls->addMethod("control:textView:doCommandBySelector:", &recordCommand);
        registry.registerClassPair(cls);
        delegate = cls->createInstance();
        field = platform::objc::send<Object*(Rect)>(registry.lookUpClass("NSTextField")->createInstance(),
                                                    "initWithFrame:", Rect{4, 5, 60, 20});
        addSubview(host, field);
        // The field is focused so typed text and commands reach it, as the first test checks.
        window.makeFirstResponder(field);
    }
    ~TextFieldTest() override
    {
        // A test whose delegate closed the field has already dropped it. A null state marks that,
        // and it stops a second removal and release.
        if (textFieldState(field)) {
            removeFromSuperview(field);
            field->release();
        }
        delegate->release();
    }

    ClassRegistry registry;
    HostWindow window;
    HostView host{window, Point{0, 0}};
    Object* delegate = nullptr;
    Object* field = nullptr;
};

} // namespace

TEST_F(TextFieldTest, TypedTextAppendsAndBackspaceTakesOffWholeCharacters)
{
    ASSERT_NE(textFieldState(field), nullptr);
    EXPECT_EQ(window.firstResponder(), field);
    setTextFieldString(field, "ab");
    typeText(field, "\xC3\xA9");   // é
    typeText(field, "x\xFF");
    // The invalid byte 0xFF is kept as a three-byte sequence, which one backspace removes as a
    // whole character. Likewise é goes in one step. Backspace on an empty string leaves it empty.
    EXPECT_EQ(textFieldState(field)->string, "ab\xC3\xA9x\xEF\xBF\xBD");
    for (const char* expected : {"ab\xC3\xA9x", "ab\xC3\xA9", "ab", "a", "", ""}) {
        // No delegate is set in this test, so nothing takes the command and every call answers
        // false.
        EXPECT_FALSE(sendTextCommand(field, TextCommand::deleteBackward));
        EXPECT_EQ(textFieldState(field)->string, expected);
    }
    EXPECT_EQ(textFieldState(delegate), nullptr) << "not a text field";
}

TEST_F(TextFieldTest, CommandsGoToTheDelegateFirst)
{
    struct Case {
        TextCommand command;
        const char* selector;
        bool take;
        std::vector<std::string> keyViewMoves;   // the field's own answer when the delegate leaves it
    };
    // An untaken tab or backtab makes the window move to the next or previous key view. A taken
    // command moves nothing. An untaken newline moves nothing either.
    const Case cases[] = {{TextCommand::insertTab, "insertTab:", false, {"next"}},
                          {TextCommand::insertBacktab, "insertBacktab:", false, {"previous"}},
                          {TextCommand::insertTab, "insertTab:", true, {}},
                          {TextCommand::insertNewline, "insertNewline:", false, {}},
                          {TextCommand::cancelOperation, "cancelOperation:", true, {}}};
    textFieldState(field)->delegate = delegate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        delegateLog.commands.clear();
        delegateLog.take = c.take;
        // The field's answer is the delegate's answer.
        EXPECT_EQ(sendTextCommand(field, c.command), c.take);
        EXPECT_EQ(delegateLog.commands, std::vector<std::string>{c.selector});
        // takeKeyViewMoves empties the log, so each case sees only its own moves.
        EXPECT_EQ(window.takeKeyViewMoves(), c.keyViewMoves);
    }

    textFieldState(field)->delegate = nullptr;
    EXPECT_FALSE(sendTextCommand(field, TextCommand::insertBacktab));
    EXPECT_EQ(window.takeKeyViewMoves(), std::vector<std::string>{"previous"}) << "without a delegate";
}

TEST_F(TextFieldTest, ADelegateMayCloseTheFieldDuringItsCommand)
{
    textFieldState(field)->delegate = delegate;
    delegateLog.closeOnCommand = field;
    EXPECT_FALSE(sendTextCommand(field, TextCommand::insertTab));
    // The delegate released the last reference while the command was running. After the command
    // returns, the field has no state and the window no focus.
    EXPECT_EQ(textFieldState(field), nullptr) << "gone once the command returned";
    EXPECT_EQ(window.firstResponder(), nullptr);
    // keyViewMoves reads the log without emptying it.
    EXPECT_TRUE(window.keyViewMoves().empty()) << "out of its window, the field moves no key view";
}
