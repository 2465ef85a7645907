// The instrument's process and its editor in the test program itself (the library and the shell
// linked in, the fake host frameworks registered): the view's size, the custom view and the
// host's port.

#include "CommonEditor.h"
#include "ControlValues.h"
#include "EditorLayout.h"
#include "TemplateCustomUI.h"
#include "TemplateNoUIGroup.h"
#include "TemplateNoUIProcess.h"
#include "TemplateNoUIView.h"

#include "ProToolsFake.h"
#include "RtasEditorEnvironment.h"
#include "RtasHost.h"

#include "Carbon.h"
#include "CarbonTest.h"
#include "QuickDraw.h"

#include <gtest/gtest.h>

#include <memory>

// The library's entry names the group factory; this program's is the shell's.
CProcessGroupInterface* CreateProcessGroup()
{
    // Forwards to the shell's factory, so the library's entry builds this program's group.
    return createProcessGroup();
}

namespace {

using namespace editorlayout;

// Registered during static initialisation, so gtest runs the environment's SetUp before any test
// and its TearDown after all.
const auto* const environment = testing::AddGlobalTestEnvironment(new rtaseditortest::EditorEnvironment);

class RtasEditorProcess : public testing::Test {
protected:
    void SetUp() override
    {
        // The fake host is reset and a host made before the group is initialised and the process
        // created.
        ProToolsFakeReset();
        host_ = std::make_unique<rdx::rtashost::Host>();
        group_ = std::make_unique<CTemplateNoUIGroup>();
        ASSERT_EQ(0, group_->Initialize());
        // The dynamic_cast yields null if the factory returns a different type, and the ASSERT
        // below catches that.
        process_.reset(dynamic_cast<CTemplateNoUIProcess*>(createRtasProcess()));
        ASSERT_NE(nullptr, process_);
    }
    void TearDown() override
    {
        // Tears down in reverse order of creation: the process goes first, then the window if one
        // was made, then the group and the host.
        process_.reset();
        if (window_)
            CarbonDisposeWindow(window_);
        group_.reset();
        host_.reset();
    }
    OpaqueGrafPtr* port(int16_t width, int16_t height)
    {
        // Keeps the window in window_ so TearDown disposes it and the tests can read its pixels.
        window_ = CarbonNewWindow(kWindowCompositingAttribute, 0, 0, width, height, "test");
        return GetWindowPort(window_);
    }
    CommonEditor* editor() const
    {
        // Returns null until the process has made its custom UI.
        auto* ui = static_cast<CTemplateCustomUI*>(process_->customUI());
        return ui ? ui->editor() : nullptr;
    }

    std::unique_ptr<rdx::rtashost::Host> host_;
    std::unique_ptr<CTemplateNoUIGroup> group_;
    std::unique_ptr<CTemplateNoUIProcess> process_;
    WindowRef window_ = nullptr;
};

TEST_F(RtasEditorProcess, GetViewRectMakesTheEditorOnceAndAnswersItsSize)
{
    EXPECT_EQ(nullptr, process_->customUI());
    ::Rect first{1, 1, 1, 1};
    ASSERT_EQ(0, process_->GetViewRect(&first));
    ITemplateCustomUI* ui = process_->customUI();
    ASSERT_NE(nullptr, ui);
    CommonEditor* made = editor();
    ::Rect second{};
    process_->GetViewRect(&second);
    EXPECT_EQ(ui, process_->customUI());
    // A second GetViewRect reuses the same UI and editor instead of making new ones.
    EXPECT_EQ(made, editor());
    EXPECT_EQ(0, first.top);
    EXPECT_EQ(0, first.left);
    EXPECT_EQ(skins[kSkinBackground].width, first.right);
    // The height is one image's height times the background skin's image count.
    EXPECT_EQ(skins[kSkinBackground].imageHeight * skins[kSkinBackground].images, first.bottom);
    EXPECT_EQ(first.right, second.right);
    EXPECT_EQ(first.bottom, second.bottom);
}

TEST_F(RtasEditorProcess, APortBeforeAnyCustomUIOpensNothing)
{
    ASSERT_EQ(0, process_->SetView(port(100, 100)));
    EXPECT_EQ(nullptr, process_->customUI());
    // The pixel stays white (0x00FFFFFF), so nothing was drawn into the port.
    EXPECT_EQ(0x00FFFFFFu, CarbonWindowPixel(window_, 50, 50));
    EXPECT_EQ(0, process_->SetView(nullptr));
}

TEST_F(RtasEditorProcess, TheCustomViewStaysDisabledUntilThePortOpensTheEditorInItsWindow)
{
    std::unique_ptr<CPlugInView> container(process_->CreateCustomView());
    ASSERT_NE(nullptr, container);
    CTemplateNoUIView* view = process_->customView();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(process_->customUI(), view->GetCustomUI());
    // The view starts disabled. Only SetView with a port enables it, as checked below.
    EXPECT_FALSE(view->IsEnabled());
    ::Rect size{};
    process_->GetViewRect(&size);
    EXPECT_EQ(size.right, container->GetRect().right);
    EXPECT_EQ(size.bottom, container->GetRect().bottom);
    EXPECT_EQ(size.right, view->GetRect().right);

    ASSERT_EQ(0, process_->SetView(port(size.right, size.bottom)));
    EXPECT_TRUE(view->IsEnabled());
    ASSERT_NE(nullptr, editor()->getFrame());
    EXPECT_EQ(window_, editor()->getSystemWindow());

    // The library's value report moves the editor's control.
    process_->UpdateCustomUIControl(9, floatToControlLong(1.0f));
    EXPECT_EQ(1.0f, editor()->getControl(kPlayStopButton)->getValue());

    // The view tree's drawing reaches the editor through the view.
    view->DrawContent(&size);
    // After drawing, the window's centre pixel is no longer white.
    EXPECT_NE(0x00FFFFFFu, CarbonWindowPixel(window_, size.right / 2, size.bottom / 2));

    // Setting a null port disables the view and drops the editor's frame. The container is then
    // released by the test.
    process_->SetView(nullptr);
    EXPECT_FALSE(view->IsEnabled());
    EXPECT_EQ(nullptr, editor()->getFrame());
    container.reset();
}

} // namespace
