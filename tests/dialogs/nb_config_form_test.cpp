// The noise-reduction dialog's form against its object table.
#include "dialog_test_support.h"
#include "form_catalogue.h"
#include "form_palettes.h"

#include "dialogs/nb_config_dialog_form.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace {

// gtest builds a new fixture for each test, so every test starts from its own dialog with the form
// already set up on it.
class NbConfigFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_application(); }
    void SetUp() override { ui.setupUi(&dialog); }

    // Returns one entry per mismatch with the object table, so an empty list means agreement. The
    // map ties the palette names "label" and "box" used in the table to the palettes expected for
    // them.
    QStringList differences()
    {
        return form_differences(&dialog, read_form_catalogue(ORVEX_NB_CATALOGUE),
                                {{"label", nb_label_palette()}, {"box", method_box_palette()}});
    }

    QDialog dialog;
    Ui_NbConfigDialog ui;
};

TEST_F(NbConfigFormTest, EveryObjectAsTheTableGivesIt)
{
    ASSERT_EQ(read_form_catalogue(ORVEX_NB_CATALOGUE).size(), 73u);
    EXPECT_EQ(differences().join('\n').toStdString(), "");
}

TEST_F(NbConfigFormTest, ObjectTotalsByClass)
{
    QMap<QString, int> found;
    // Unnamed widgets and those named "qt_..." are skipped because Qt creates them inside its own
    // controls, such as the push buttons of the button box. What is left adds up to 1 + 10 + 34 +
    // 14 + 12 + 2 = 73, the row count of the table.
    for (QWidget *widget : dialog.findChildren<QWidget *>())
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_"))
            ++found[widget->metaObject()->className()];
    const QMap<QString, int> expected = {{"QDialogButtonBox", 1}, {"QFrame", 10}, {"QLabel", 34},
                                         {"QComboBox", 14},       {"QLineEdit", 12}, {"QCheckBox", 2}};
    EXPECT_EQ(found, expected);
}

TEST_F(NbConfigFormTest, WindowTitleSizeModalityPaletteAndFont)
{
    EXPECT_EQ(dialog.objectName(), "NbConfigDialog");
    EXPECT_EQ(dialog.windowTitle(), "Noise Blanker Configuration");
    EXPECT_EQ(dialog.size(), QSize(634, 594));
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    // These are the limits of a plain QWidget, so the form must not fix or bound the size of the
    // dialog.
    EXPECT_EQ(dialog.minimumSize(), QSize(0, 0));
    EXPECT_EQ(dialog.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(palette_differences(dialog.palette(), nb_window_palette()).join('\n').toStdString(), "");
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_SetFont));
    EXPECT_FALSE(dialog.font().bold());
    EXPECT_EQ(dialog.layout(), nullptr);

    // A dialog that already has a name keeps it: setupUi may give its own name only to an unnamed
    // one.
    QDialog named;
    named.setObjectName("Named");
    Ui_NbConfigDialog form;
    form.setupUi(&named);
    EXPECT_EQ(named.objectName(), "Named");
}

TEST_F(NbConfigFormTest, EveryTextComesThroughTheTranslatorOfTheDialog)
{
    QDialog fresh;
    Ui_NbConfigDialog form;
    // The translator must exist before setupUi runs, because the texts are looked up during that
    // call. The fixture's dialog was filled before any recorder existed, hence the fresh one.
    RecordingTranslator translator;
    form.setupUi(&fresh);
    QStringList missing;
    for (const FormCatalogueRow &row : read_form_catalogue(ORVEX_NB_CATALOGUE)) {
        if (row.has_text && !row.text.isEmpty() && !translator.asked.contains("NbConfigDialog|" + row.text))
            missing << row.text;
        if (row.look.contains("items"))
            for (const QString &item : row.look["items"].split('/'))
                if (!item.contains("..") && !translator.asked.contains("NbConfigDialog|" + item))
                    missing << item;
    }
    // Items containing ".." were passed over above, so the numbers from 0 to 100 are looked for
    // one by one here.
    for (int i = 0; i <= 100; ++i)
        if (!translator.asked.contains("NbConfigDialog|" + QString::number(i)))
            missing << QString::number(i);
    if (!translator.asked.contains("NbConfigDialog|Noise Blanker Configuration"))
        missing << "title";
    EXPECT_EQ(missing.join(", ").toStdString(), "");
}

TEST_F(NbConfigFormTest, OkAcceptsAndCancelRejects)
{
    for (auto [button, result] : {std::pair{QDialogButtonBox::Ok, QDialog::Accepted},
                                  std::pair{QDialogButtonBox::Cancel, QDialog::Rejected}}) {
        QDialog fresh;
        Ui_NbConfigDialog form;
        form.setupUi(&fresh);
        fresh.show();
        // Rejected is 0, which is also the result of a new dialog; starting from -1 shows that the
        // button really set it.
        fresh.setResult(-1);
        form.buttonBox->button(button)->click();
        EXPECT_EQ(fresh.result(), result);
        EXPECT_FALSE(fresh.isVisible());
    }
}

TEST_F(NbConfigFormTest, ResizingMovesNothing)
{
    dialog.show();
    // One size is larger and one smaller than the form's 634 x 594. Without a layout the children
    // must keep the geometry in the table either way.
    for (QSize size : {QSize(1000, 900), QSize(300, 200)}) {
        dialog.resize(size);
        EXPECT_EQ(differences().join('\n').toStdString(), "") << size.width();
    }
}

}  // namespace
