/*
 * WorldLayer is a 2D layer that hosts a World outside its child list. It forwards frame updates to
 * the world and enters and exits the world together with itself. It hands the world the screen's
 * aspect, and draws the world between its negative-z children and the rest. ViewController wraps
 * one layer in a new scene and keeps a reference to it.
 */
#include "engine3d/WorldLayer.h"

#include "engine/Director.h"
#include "engine/render/Renderer.h"

namespace terrabo {

void WorldLayer::update(float dt) {
    if (world_)
        world_->updateWorld(dt);
}

void WorldLayer::resizeToScreen() {
    const Size size = Director::shared().winSize();
    setContentSize(size);
    // The height check avoids dividing by zero before the window has a size.
    if (world_ && size.height > 0)
        world_->setViewportAspect(size.width / size.height);
}

void WorldLayer::onEnter() {
    Director& director = Director::shared();
    director.setClearColor({0, 0, 0, 1});
    const Size size = contentSize();
    if (world_ && size.height > 0)
        world_->setViewportAspect(size.width / size.height);
    Layer::onEnter();
    // The world is not a child in the 2D tree, but its actions live with the layer.
    if (world_ && !world_->isRunning())
        world_->onEnter();
}

void WorldLayer::onExit() {
    if (world_ && world_->isRunning())
        world_->onExit();
    Layer::onExit();
}

void WorldLayer::visit(Renderer* renderer, const Mat4& parentTransform) {
    if (!visible())
        return;
    const Mat4 transform = parentTransform * nodeToParentTransform();
    std::size_t i = 0;
    const auto& kids = children();
    // This stops at the first child whose z order is not negative, so the children are drawn
    // behind the world only when they are sorted by z.
    for (; i < kids.size() && kids[i]->zOrder() < 0; ++i)
        kids[i]->visit(renderer, transform);
    if (world_)
        world_->drawWorld(renderer);
    for (; i < kids.size(); ++i)
        kids[i]->visit(renderer, transform);
}

void ViewController::runSceneOnNode(std::shared_ptr<Layer> layer) {
    controlled_ = layer;
    auto scene = std::make_shared<Scene>();
    scene->addChild(std::move(layer));
    Director& director = Director::shared();
    // If a scene is already running it is replaced; otherwise the director starts with this one.
    if (director.runningScene())
        director.replaceScene(std::move(scene));
    else
        director.runWithScene(std::move(scene));
}

} // namespace terrabo
