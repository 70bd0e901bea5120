/*
 * Builds the dialog's widgets on construction and deletes the form object on destruction.
 */
#include "mainwindow/about_dialog.h"

#include "mainwindow/about_dialog_form.h"

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::AboutDialog)
{
    ui->setupUi(this);
}

AboutDialog::~AboutDialog()
{
    delete ui;
}
