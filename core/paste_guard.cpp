#include "core/paste_guard.h"

std::unique_ptr<QMimeData> pasted_text(const QMimeData *data)
{
    if (data == nullptr)
        return nullptr;
    // Each is read once: an X11 clipboard may change owner between two reads.
    const QString text = data->hasText() ? data->text() : QString();
    const QString html = data->hasHtml() ? data->html() : QString();
    if (text.isEmpty() && html.isEmpty())
        return nullptr;
    auto copy = std::make_unique<QMimeData>();
    if (!text.isEmpty())
        copy->setText(text);
    if (!html.isEmpty())
        copy->setHtml(html);
    return copy;
}
