// The instrument's group in the test program itself (the library and the shell linked in, the
// fake host frameworks registered): the view type it registers when it initialises.

#include "CDescriptionParser.h"
#include "PlugInEntry.h"
#include "ProToolsFake.h"
#include "RtasHost.h"
#include "TemplateNoUIGroup.h"
#include "TemplateNoUIView.h"
#include "ViewKeywords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// The library's entry names the group factory; this program's is the shell's.
CProcessGroupInterface* CreateProcessGroup()
{
    return createProcessGroup();
}

TEST(RtasShellGroup, NoUIViewNamesTheShellsViewOnlyOnceTheGroupHasInitialised)
{
    ProToolsFakeReset();
    rdx::rtashost::Host host; // registers the fake frameworks
    const char description[] = "!NoUIView[('NoID')]";
    std::unique_ptr<CTemplateNoUIGroup> group(new CTemplateNoUIGroup);
    EXPECT_EQ(FindKeyword("NoUIView", 8), nullptr);
    {
        CDescriptionParser parser;
        EXPECT_FALSE(parser.Parse(description, std::strlen(description)));
    }
    ASSERT_EQ(group->Initialize(), 0);
    const SKeywordEntry* entry = FindKeyword("NoUIView", 8);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, kKeywordViewType);
    EXPECT_EQ(entry->creator, &createNoUIView);
    CDescriptionParser parser;
    ASSERT_TRUE(parser.Parse(description, std::strlen(description)));
    ASSERT_EQ(parser.GetCreator(), &createNoUIView);
    std::unique_ptr<CCustomView> view(parser.GetCreator()());
    EXPECT_NE(dynamic_cast<CTemplateNoUIView*>(view.get()), nullptr);
    view.reset();
    group.reset();
}
