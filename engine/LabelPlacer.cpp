#include "engine/LabelPlacer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace terrabo {

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

std::vector<LabelPlacer::Shown> LabelPlacer::place(const std::vector<Candidate>& candidates,
                                                   const std::vector<Rect>& reserved, float dt) {
    const std::size_t n = candidates.size();
    std::vector<float> before(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i)
        if (auto it = state_.find(candidates[i].id); it != state_.end())
            before[i] = it->second.opacity;
    auto pad = [this](const Rect& r) {
        return Rect{r.x - margin, r.y - margin, r.width + 2 * margin, r.height + 2 * margin};
    };
    auto blockedBy = [&](const Rect& box, const std::vector<Rect>& taken) {
        const Rect padded = pad(box);
        return std::any_of(reserved.begin(), reserved.end(),
                           [&](const Rect& r) { return overlaps(padded, r); }) ||
               std::any_of(taken.begin(), taken.end(),
                           [&](const Rect& r) { return overlaps(padded, r); });
    };

    // The set worth showing, as if the screen were empty: by priority, a
    // label on screen a little ahead so that near ties do not swap.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto rank = [&](std::size_t i) {
        return candidates[i].priority + (before[i] > 0.0f ? stayBonus : 0.0f);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rank(a) > rank(b); });
    std::vector<char> ideal(n, 0), seen(n, 0);
    {
        std::vector<Rect> taken;
        std::unordered_map<std::uint64_t, char> ids;
        for (std::size_t i : order) {
            const Candidate& c = candidates[i];
            if (!c.wanted || ids.count(c.id) || blockedBy(c.box, taken))
                continue;
            ids[c.id] = 1;
            ideal[i] = 1;
            taken.push_back(c.box);
        }
    }

    // Then what the screen can show now: labels on screen keep their box
    // while they fade out of a set that no longer wants them, and new ones
    // wait until the room is free.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const bool sa = before[a] > 0.0f, sb = before[b] > 0.0f;
        if (sa != sb)
            return sa;
        return rank(a) > rank(b);
    });
    const float step = fadeTime > 0 ? std::max(dt, 0.0f) / fadeTime : 1.0f;
    std::vector<Rect> taken;
    std::unordered_map<std::uint64_t, State> next;
    std::vector<float> opacity(n, 0.0f);
    fading_ = false;
    for (std::size_t i : order) {
        const Candidate& c = candidates[i];
        if (next.count(c.id))
            continue; // the same label twice: the first counts
        if (!ideal[i] && before[i] <= 0.0f)
            continue;
        if (blockedBy(c.box, taken)) {
            // A label that joined the set waits for the one leaving.
            if (ideal[i] && before[i] <= 0.0f)
                fading_ = true;
            continue; // gone at once, or never shown
        }
        taken.push_back(c.box);
        const float target = ideal[i] ? 1.0f : 0.0f;
        float now = target > before[i] ? std::min(target, before[i] + step)
                                       : std::max(target, before[i] - step);
        // Steps of a fifteenth never add up to exactly 0 or 1 in floats.
        if (std::abs(now - target) < 1e-4f)
            now = target;
        if (now != target || (target > 0.0f && now <= 0.0f))
            fading_ = true;
        if (now <= 0.0f)
            continue;
        next[c.id] = {now};
        opacity[i] = now;
    }
    // Labels that left the candidates altogether are gone.
    state_ = std::move(next);

    std::vector<Shown> shown;
    for (std::size_t i = 0; i < n; ++i)
        if (opacity[i] > 0.0f)
            shown.push_back({i, opacity[i]});
    return shown;
}

} // namespace terrabo
