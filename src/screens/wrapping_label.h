#pragma once
// WrappingLabel: a label that breaks its text into lines at word boundaries to fit its rect's
// width, for window messages whose length the opener decides. The text itself stays as set (the
// breaks exist only in what is drawn); lines the text already has are kept.
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/ui_widgets.h"

namespace rowfall {

class WrappingLabel : public rf::Script<WrappingLabel, rf::UiLabel> {
  public:
    WrappingLabel() = default;
    WrappingLabel(std::string t, float size, rf::Color c = {}, bool isBold = false) {
        text = std::move(t);
        fontSize = size;
        color = c;
        bold = isBold;
    }

    void drawUi(const rf::UiDrawContext& ctx, const rf::UiPlacement& at) override;

  private:
    std::string wrappedFor_;  // the text last wrapped, at the width and size below
    std::string wrapped_;
    float width_ = -1.0f;
    float size_ = -1.0f;
};

/// `text` with its spaces turned into line breaks where a line would get wider than `width`,
/// as `measure` tells widths. Existing line breaks stay; a word wider than a line gets a line
/// of its own.
[[nodiscard]] std::string wrapText(std::string_view text, float width,
                                   const std::function<float(std::string_view)>& measure);

}  // namespace rowfall
