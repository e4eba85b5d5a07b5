#include "recording/NexComponent.h"

#include <algorithm>

TNexComponent::TNexComponent(TNexComponent* owner) { SetComponentOwner(owner); }

TNexComponent::~TNexComponent() {
  for (TNexComponent* c : components_) c->owner_ = nullptr;
  SetComponentOwner(nullptr);
}

void TNexComponent::SetComponentOwner(TNexComponent* owner) {
  if (owner == owner_) return;
  if (owner_) {
    // Children go newest first (a list dropping its sets): found at once from the back.
    std::vector<TNexComponent*>& siblings = owner_->components_;
    if (auto it = std::find(siblings.rbegin(), siblings.rend(), this); it != siblings.rend())
      siblings.erase(std::next(it).base());
  }
  owner_ = owner;
  if (owner_) owner_->components_.push_back(this);
}

TNexComponent* TNexComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TNexComponent* c : components_)
    if (SameName(c->name_, name)) return c;
  return nullptr;
}

TNexComponent* TNexComponent::FindInOwners(std::string_view name) const {
  for (const TNexComponent* o = owner_; o; o = o->owner_)
    if (TNexComponent* c = o->FindComponent(name)) return c;
  return nullptr;
}
