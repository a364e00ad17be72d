#pragma once

// Where the panel stands on a field: being asked, confirmed it, or did not.
enum class TFieldState { Asking, Confirmed, Failed };

inline TFieldState Confirmation(bool ok) {
    return ok ? TFieldState::Confirmed : TFieldState::Failed;
}
