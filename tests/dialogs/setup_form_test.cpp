// The DSP set-up dialog's form against its object table.
#include "dialog_test_support.h"
#include "form_catalogue.h"
#include "form_palettes.h"

#include "dialogs/setup_dialog_form.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace {

// The form is tested alone on a plain QDialog, without the SetupDialog class and the settings it
// edits.
class SetupFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_application(); }
    void SetUp() override { ui.setupUi(&dialog); }

    // Lists each mismatch with the object table and is empty when there is none. "box" is the only
    // palette name given a meaning here.
    QStringList differences()
    {
        return form_differences(&dialog, read_form_catalogue(ORVEX_SETUP_CATALOGUE),
                                {{"box", method_box_palette()}});
    }

    QDialog dialog;
    Ui_SetupDialog ui;
};

TEST_F(SetupFormTest, EveryObjectAsTheTableGivesIt)
{
    ASSERT_EQ(read_form_catalogue(ORVEX_SETUP_CATALOGUE).size(), 64u);
    EXPECT_EQ(differences().join('\n').toStdString(), "");
}

TEST_F(SetupFormTest, WindowTitleAndSize)
{
    EXPECT_EQ(dialog.objectName(), "SetupDialog");
    EXPECT_EQ(dialog.windowTitle(), "DSP Configuration");
    EXPECT_EQ(dialog.size(), QSize(705, 469));
    // No layout manages the children, so their positions come from the form alone.
    EXPECT_EQ(dialog.layout(), nullptr);
}

TEST_F(SetupFormTest, EveryTextComesThroughTheTranslatorOfTheDialog)
{
    QDialog fresh;
    Ui_SetupDialog form;
    // Has to be in place before setupUi, which is when the texts are requested.
    RecordingTranslator translator;
    form.setupUi(&fresh);
    QStringList missing;
    for (const FormCatalogueRow &row : read_form_catalogue(ORVEX_SETUP_CATALOGUE)) {
        if (row.has_text && !row.text.isEmpty() && !translator.asked.contains("SetupDialog|" + row.text))
            missing << row.text;
        // Combo box items sit in one table cell, separated by "/", and each of them must have been
        // requested under the "SetupDialog" context.
        if (row.look.contains("items"))
            for (const QString &item : row.look["items"].split('/'))
                if (!translator.asked.contains("SetupDialog|" + item))
                    missing << item;
    }
    if (!translator.asked.contains("SetupDialog|DSP Configuration"))
        missing << "title";
    EXPECT_EQ(missing.join(", ").toStdString(), "");
}

TEST_F(SetupFormTest, OkAcceptsAndCancelRejects)
{
    for (auto [button, result] : {std::pair{QDialogButtonBox::Ok, QDialog::Accepted},
                                  std::pair{QDialogButtonBox::Cancel, QDialog::Rejected}}) {
        QDialog fresh;
        Ui_SetupDialog form;
        form.setupUi(&fresh);
        fresh.show();
        // A new dialog already has result 0, the value of Rejected, so -1 is set first to make the
        // Cancel case prove something.
        fresh.setResult(-1);
        form.buttonBox->button(button)->click();
        EXPECT_EQ(fresh.result(), result);
        EXPECT_FALSE(fresh.isVisible());
    }
}

}  // namespace
