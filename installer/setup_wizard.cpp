/*
 * Builds the wizard's page sequence from the install description and runs it: welcome, the
 * information page only when a message file is named, licence, destination, the components page
 * only with two or more components, and finish.
 */
#include "setup_wizard.h"

#include "components_page.h"
#include "destination_page.h"
#include "info_page.h"
#include "licence_page.h"
#include "resource.h"
#include "welcome_page.h"
#include "wizard_runner.h"

bool RunWizard(InstallDescription& description, HWND owner, HINSTANCE instance) {
    WelcomePage welcome(description.productTitle);
    InfoPage info(description.messageFile, description.productTitle);
    LicencePage licence;
    DestinationPage destination(description.productTitle, description.installFolder);
    ComponentsPage components(description.components, description.componentCount);
    WizardPage finish(IDD_FINISH);

    // Six slots hold the longest list, with both optional pages present.
    WizardPage* pages[6];
    int count = 0;
    pages[count++] = &welcome;
    if (description.messageFile[0] != '\0') pages[count++] = &info;
    pages[count++] = &licence;
    pages[count++] = &destination;
    if (description.componentCount >= 2) pages[count++] = &components;
    pages[count++] = &finish;

    WizardRunner runner;
    return runner.Run(instance, owner, count, pages);
}
