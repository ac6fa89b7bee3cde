# gpio-sim without its interrupt domain: Debian's kernel has no IRQ_SIM and does
# not export irq_to_desc, which the domain needs. The lines still read, drive
# and take a pull from sysfs; only edge events are gone.
s/^\(\t*\)irq = irq_find_mapping(chip->irq_sim, offset);/\1irq = chip->irq_sim ? irq_find_mapping(chip->irq_sim, offset) : 0;/
s/^static int gpio_sim_to_irq(/static int __maybe_unused gpio_sim_to_irq(/
/^\tfor (i = 0; i < chip->gc.ngpio; i++)$/i\	if (!chip->irq_sim)\n\t\treturn;\n
s/^\tchip->irq_sim = devm_irq_domain_create_sim(dev, swnode, num_lines);/\tchip->irq_sim = NULL;/
/^\tif (IS_ERR(chip->irq_sim))$/,/^\t\treturn PTR_ERR(chip->irq_sim);$/d
/^\tgc->to_irq = gpio_sim_to_irq;$/d
