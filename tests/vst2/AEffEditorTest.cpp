/*
 * Checks the base editor class and how a plug-in owns its editor. The base editor tracks only its
 * open state and answers false to the optional calls. setEditor sets or clears the has-editor flag
 * on the plug-in's record. Destroying the plug-in deletes the editor it holds, calling close first
 * only when the editor is open, and still deleting it when that close throws. Each plug-in lives
 * in an inner block so that the checks after the block run after its destructor.
 */
#include "ProbePlugin.h"

#include <gtest/gtest.h>

using namespace testing_vst2;

namespace {

TEST(AEffEditor, BaseKeepsTheParentViewWhileOpenAndAnswersFalseElsewhere)
{
    ProbePlugin plugin(nullptr);
    AEffEditor editor(&plugin);
    int parent = 0;
    EXPECT_EQ(editor.getEffect(), &plugin);
    EXPECT_FALSE(editor.isOpen());
    EXPECT_FALSE(editor.open(&parent));
    // The open state and open's answer are separate: the base answers false yet still counts as
    // open.
    EXPECT_TRUE(editor.isOpen());  // open, whatever open answered
    editor.close();
    EXPECT_FALSE(editor.isOpen());

    ERect dummy{};
    ERect* rect = &dummy;
    // getRect overwrites the caller's pointer with null, so the dummy rectangle is never handed
    // back.
    EXPECT_FALSE(editor.getRect(&rect));
    EXPECT_EQ(rect, nullptr);
    VstKeyCode key{'a', 0, 0};
    EXPECT_FALSE(editor.onKeyDown(key));
    EXPECT_FALSE(editor.onKeyUp(key));
    EXPECT_FALSE(editor.onWheel(1.0f));
    EXPECT_FALSE(editor.setKnobMode(2));
}

TEST(AEffEditor, SetEditorMarksThePluginAndThePluginDeletesTheEditor)
{
    bool editorGone = false;
    {
        ProbePlugin plugin(nullptr);
        auto* editor = new RecordingEditor(&plugin, &editorGone);
        plugin.setEditor(editor);
        EXPECT_EQ(plugin.getEditor(), editor);
        EXPECT_EQ(plugin.getAeffect()->flags & effFlagsHasEditor, effFlagsHasEditor);
        // The flag follows the current editor; the same editor is then handed back, so the
        // deletion checked after the block comes from the plug-in's destructor.
        plugin.setEditor(nullptr);
        EXPECT_EQ(plugin.getAeffect()->flags & effFlagsHasEditor, 0);
        plugin.setEditor(editor);
    }
    EXPECT_TRUE(editorGone);
}

} // namespace

namespace {

// Records whether close ran before the editor was deleted.
class ClosingEditor : public AEffEditor {
public:
    ClosingEditor(AudioEffect* effect, int* closes, bool* closedBeforeDelete)
        : AEffEditor(effect), closes_(closes), closedBeforeDelete_(closedBeforeDelete)
    {
    }
    // Reads the counter the test owns: true only if close ran at least once before this
    // destructor.
    ~ClosingEditor() override { *closedBeforeDelete_ = *closes_ > 0; }
    void close() override
    {
        ++*closes_;
        AEffEditor::close();
    }

private:
    int* closes_;
    bool* closedBeforeDelete_;
};

TEST(AEffEditor, PluginClosesAnOpenEditorBeforeDeletingIt)
{
    // An opened editor must be closed exactly once before deletion; one never opened is deleted
    // with no close call.
    for (bool openFirst : {true, false}) {
        SCOPED_TRACE(openFirst ? "open" : "never opened");
        int closes = 0;
        bool closedBeforeDelete = false;
        {
            ProbePlugin plugin(nullptr);
            auto* editor = new ClosingEditor(&plugin, &closes, &closedBeforeDelete);
            plugin.setEditor(editor);
            int parent = 0;
            if (openFirst)
                editor->open(&parent);
        }
        EXPECT_EQ(closes, openFirst ? 1 : 0);
        EXPECT_EQ(closedBeforeDelete, openFirst);
    }
}

} // namespace

namespace {

TEST(AEffEditor, EditorWhoseCloseThrowsIsStillDeletedWithThePlugin)
{
    bool editorGone = false;
    {
        ProbePlugin plugin(nullptr);
        auto* editor = new RecordingEditor(&plugin, &editorGone);
        plugin.setEditor(editor);
        int parent = 0;
        editor->open(&parent);
        // Set after open, so open succeeds and only the close run by the plug-in's destructor
        // throws.
        editor->throwing = true;
    }
    EXPECT_TRUE(editorGone);
}

} // namespace
