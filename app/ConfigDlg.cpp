/*
 * Builds the configuration dialog from the given values and line-end mode, and checks the tab stop
 * on OK. The constructor lays out one group of controls beside a column holding OK and Cancel,
 * then fills the controls from `values`. accept() parses the tab stop box and only then copies the
 * three checkboxes and the number into values_, which Values() hands out. The line-end radio
 * buttons do not go through accept: they emit lineEndModeChanged at each click.
 */
#include "app/ConfigDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/DialogControls.h"
#include "core/MessageSink.h"

CConfigDlg::CConfigDlg(const ConfigValues& values, int lineEndMode, QWidget* parent)
    : QDialog(parent), values_(values) {
  setWindowTitle(QStringLiteral("Config"));

  auto* group = new QGroupBox(QStringLiteral("Static"), this);
  showSpace_ = new QCheckBox(QStringLiteral("Show SPACE"), group);
  SetControlId(showSpace_, 1009);
  showFullSpace_ = new QCheckBox(QStringLiteral("Show FULLSPACE"), group);
  SetControlId(showFullSpace_, 1006);
  showTab_ = new QCheckBox(QStringLiteral("Show TAB"), group);
  SetControlId(showTab_, 1011);
  auto* tabLabel = new QLabel(QStringLiteral("TAB STOP"), group);
  SetControlId(tabLabel, 1043);
  tabStop_ = new QLineEdit(group);
  SetControlId(tabStop_, 1019);
  tabStop_->setAlignment(Qt::AlignCenter);
  // The length cap and the validator allow the same number of digits, so the box cannot hold a
  // value that ParseTabStop would refuse for its length.
  tabStop_->setMaxLength(kTabStopDigits);
  // Digits only, as the box of the template; an empty box is refused on OK.
  tabStop_->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kTabStopDigits)), tabStop_));
  // Wide enough for four zeros plus 12 pixels of margin, one digit more than the box takes.
  tabStop_->setFixedWidth(tabStop_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
  tabLabel->setBuddy(tabStop_);
  crlf_ = new QRadioButton(QStringLiteral("CRLF"), group);
  SetControlId(crlf_, 1032);
  lf_ = new QRadioButton(QStringLiteral("LF"), group);
  SetControlId(lf_, 1033);

  auto* tabRow = new QHBoxLayout;
  tabRow->addWidget(tabLabel);
  tabRow->addWidget(tabStop_);
  tabRow->addStretch(1);
  auto* inner = new QVBoxLayout(group);
  inner->addWidget(showSpace_);
  inner->addWidget(showFullSpace_);
  inner->addWidget(showTab_);
  inner->addLayout(tabRow);
  inner->addWidget(crlf_);
  inner->addWidget(lf_);

  QPushButton* ok = MakeOkButton(this);
  QPushButton* cancel = MakeCancelButton(this);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(group, 1);
  layout->addLayout(buttons);

  showSpace_->setChecked(values.showSpace);
  showFullSpace_->setChecked(values.showFullSpace);
  showTab_->setChecked(values.showTab);
  tabStop_->setText(QString::number(values.tabStop));
  // Exactly one button starts checked: mode 0 selects CRLF and any other value selects LF.
  crlf_->setChecked(lineEndMode == 0);
  lf_->setChecked(lineEndMode != 0);

  // These connect to clicked, not toggled, so the setChecked calls above emit nothing; only the
  // user's clicks report a mode.
  connect(crlf_, &QRadioButton::clicked, this, [this] { emit lineEndModeChanged(0); });
  connect(lf_, &QRadioButton::clicked, this, [this] { emit lineEndModeChanged(1); });
}

void CConfigDlg::accept() {
  // On a refused tab stop the dialog stays open with the box focused and its text selected, and
  // values_ keeps what the constructor got.
  const std::optional<int32_t> tabStop = ParseTabStop(tabStop_->text().toStdU16String());
  if (!tabStop) {
    ShowMessage(u"Please enter an integer.", MessageIcon::Warning);
    tabStop_->setFocus();
    tabStop_->selectAll();
    return;
  }
  // The fields follow the declaration order of ConfigValues: the three marks, then the tab stop.
  values_ = {showSpace_->isChecked(), showFullSpace_->isChecked(), showTab_->isChecked(), *tabStop};
  QDialog::accept();
}
