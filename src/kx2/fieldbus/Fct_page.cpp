// The KX2 factor pages' arrangement.
#include "kx2/fieldbus/Fct_page.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGroupBox>

namespace {
// The title group's stretch moved below the rows added after it.
void stretch_last(QWidget* box)
{
    auto* rows = static_cast<QBoxLayout*>(box->layout());
    for (int i = 0; i < rows->count(); ++i)
        if (rows->itemAt(i)->spacerItem()) {
            delete rows->takeAt(i);
            rows->addStretch(1);
            return;
        }
}
}  // namespace

KX2fct_page::KX2fct_page(const Fct_page_def& def, int image) : Fct_page(def, image)
{
    auto* box = static_cast<QBoxLayout*>(factor_box->layout());
    QWidget* head[2] = {BitBtn_calcola_fattori->parentWidget(), Panel_Impulsi_giro_Normalizzati};
    for (int k = 1; k >= 0; --k) {
        box->removeWidget(head[k]);
        box->insertWidget(0, head[k]);
        head[k]->lower();  // first among the box's children too
    }
    // The factor sections came after the rows: the title group and each box they added
    // close with a stretch.
    stretch_last(title_group());
    for (QGroupBox* b : title_group()->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
        if (b != factor_box)
            static_cast<QBoxLayout*>(b->layout())->addStretch(1);
}

void KX2fct_page::plain_check(int row)
{
    auto* check = static_cast<Parcheck*>(control(row));
    static_cast<QFrame*>(check->host())->setFrameStyle(QFrame::NoFrame);
    check->caption_on_off = false;
}
