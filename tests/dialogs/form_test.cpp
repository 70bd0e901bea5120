// The DSP dialogs' forms against their object tables.
#include "dialog_test_support.h"
#include "form_look_table.h"
#include "form_palettes.h"

#include "dialogs/nb_config_dialog_form.h"
#include "dialogs/setup_dialog_form.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <functional>
#include <memory>

namespace {

// Returning shared_ptr<void> gives the builders of all forms one signature, so they fit the same
// table column. The pointer still destroys the object as a Form, because make_shared fixed the
// deleter.
template <class Form>
std::shared_ptr<void> build_form(QDialog *dialog)
{
    auto form = std::make_shared<Form>();
    form->setupUi(dialog);
    return form;
}

struct FormCase {
    const char *name;
    const char *catalogue;
    // Number of rows the catalogue must hold.
    size_t objects;
    std::shared_ptr<void> (*build)(QDialog *);  // the form object, built on the dialog
    const char *context;
    const char *title;
    QSize size;
    // A function, so the tables are built when a test asks for them and not during static
    // initialisation.
    std::function<QMap<QString, PaletteTable>()> palettes;
};

const FormCase kForms[] = {
    {"NbConfigDialog", ORVEX_NB_CATALOGUE, 73,
     build_form<Ui_NbConfigDialog>,
     "NbConfigDialog", "Noise Blanker Configuration", QSize(634, 594),
     [] { return QMap<QString, PaletteTable>{{"label", expected_label_palette()}, {"box", expected_box_palette()}}; }},
    {"SetupDialog", ORVEX_SETUP_CATALOGUE, 64,
     build_form<Ui_SetupDialog>,
     "SetupDialog", "DSP Configuration", QSize(705, 469),
     [] { return QMap<QString, PaletteTable>{{"box", expected_box_palette()}}; }},
};

class FormTest : public ::testing::TestWithParam<FormCase> {
protected:
    // Runs before the first fixture object is made. That order matters because `dialog` is a
    // member, and a QWidget cannot be constructed without a QApplication.
    static void SetUpTestSuite() { ensure_application(); }
    void SetUp() override { form = GetParam().build(&dialog); }

    QStringList differences()
    {
        return form_differences(&dialog, read_form_catalogue(GetParam().catalogue),
                                GetParam().palettes());
    }

    QDialog dialog;
    std::shared_ptr<void> form;
};

TEST_P(FormTest, EveryObjectAsTheTableGivesIt)
{
    // Checked first and fatally, so a catalogue read short is reported as such rather than as a
    // list of unlisted widgets.
    ASSERT_EQ(read_form_catalogue(GetParam().catalogue).size(), GetParam().objects);
    EXPECT_EQ(differences().join('\n').toStdString(), "");
}

TEST_P(FormTest, WindowNameTitleAndSize)
{
    EXPECT_EQ(dialog.objectName(), GetParam().name);
    EXPECT_EQ(dialog.windowTitle(), GetParam().title);
    EXPECT_EQ(dialog.size(), GetParam().size);
    EXPECT_EQ(dialog.minimumSize(), QSize(0, 0));
    EXPECT_EQ(dialog.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(dialog.layout(), nullptr);

    // A name given before the form is built must survive it; only an unnamed dialog takes the
    // form's own name.
    QDialog named;
    named.setObjectName("Named");
    const auto named_form = GetParam().build(&named);
    EXPECT_EQ(named.objectName(), "Named");
}

TEST_P(FormTest, EveryTextComesThroughTheTranslatorOfTheDialog)
{
    QDialog fresh;
    // Must be installed before the form is built, since it records only lookups made while it
    // exists. The fixture's dialog was built earlier, hence the fresh one.
    RecordingTranslator translator;
    const auto fresh_form = GetParam().build(&fresh);
    const QString context = QString(GetParam().context) + '|';
    QStringList texts = {GetParam().title};
    for (const FormCatalogueRow &row : read_form_catalogue(GetParam().catalogue)) {
        if (row.has_text && !row.text.isEmpty())
            texts << row.text;
        // "0..100" contains no '/', so it stays one entry here and is expanded into its 101
        // numbers in the loop below.
        if (row.look.contains("items"))
            texts << row.look["items"].split('/');
    }
    QStringList missing;
    for (const QString &text : texts)
        if (text == "0..100") {
            for (int i = 0; i <= 100; ++i)
                if (!translator.asked.contains(context + QString::number(i)))
                    missing << QString::number(i);
        } else if (!translator.asked.contains(context + text)) {
            missing << text;
        }
    EXPECT_EQ(missing.join(", ").toStdString(), "");
}

TEST_P(FormTest, OkAcceptsAndCancelRejects)
{
    for (auto [button, result] : {std::pair{QDialogButtonBox::Ok, QDialog::Accepted},
                                  std::pair{QDialogButtonBox::Cancel, QDialog::Rejected}}) {
        QDialog fresh;
        const auto fresh_form = GetParam().build(&fresh);
        fresh.show();
        // Rejected is 0, which is also a new dialog's result, so without the -1 the Cancel case
        // would pass even if the button did nothing.
        fresh.setResult(-1);
        press(&fresh, button);
        EXPECT_EQ(fresh.result(), result);
        EXPECT_FALSE(fresh.isVisible());
    }
}

TEST_P(FormTest, ResizingMovesNothing)
{
    dialog.show();
    // One size is larger and one smaller than both forms, so a layout or a resize handler that
    // moved an object would show either way.
    for (QSize size : {QSize(1000, 900), QSize(300, 200)}) {
        dialog.resize(size);
        EXPECT_EQ(differences().join('\n').toStdString(), "") << size.width();
    }
}

// The name becomes part of the test's name, where googletest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Dialogs, FormTest, ::testing::ValuesIn(kForms),
                         [](const auto &info) { return std::string(info.param.name); });

// The expected counts add up to 73, the number of objects in the form's row of kForms, so a change
// to the form touches both places.
TEST(NbConfigForm, ObjectTotalsByClass)
{
    ensure_application();
    QDialog dialog;
    Ui_NbConfigDialog ui;
    ui.setupUi(&dialog);
    QMap<QString, int> found;
    for (QWidget *widget : dialog.findChildren<QWidget *>())
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_"))
            ++found[widget->metaObject()->className()];
    const QMap<QString, int> expected = {{"QDialogButtonBox", 1}, {"QFrame", 10}, {"QLabel", 34},
                                         {"QComboBox", 14},       {"QLineEdit", 12}, {"QCheckBox", 2}};
    EXPECT_EQ(found, expected);
}

TEST(NbConfigForm, ApplicationModalWithTheWindowPaletteAndAPlainFont)
{
    ensure_application();
    QDialog dialog;
    Ui_NbConfigDialog ui;
    ui.setupUi(&dialog);
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(palette_differences(dialog.palette(), expected_window_palette()).join('\n').toStdString(), "");
    // The attribute shows that the dialog has a font set on itself rather than the application's
    // default.
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_SetFont));
    EXPECT_FALSE(dialog.font().bold());
}

}  // namespace
