/* 單別: the sales slip type of the demo slips (numbered by a plain 11-digit serial; a confirm draws the slip's
   e-invoice number from the company's range of track sequence 1), a sales return type and a closing bill type */
INSERT INTO CMSMQ (MQ001,MQ002,MQ003,MQ004,MQ005,MQ006,MQ007,MQ014,MQ017,MQ019,MQ023,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('230','銷貨單','23',3,2,11,'1','N','Y','N','DEMO','DEMO','ADMIN','{TODAY}',1),
       ('240','銷退單','24',3,2,11,'N','N','N','N','','DEMO','ADMIN','{TODAY}',1),
       ('610','結帳單','61',3,2,11,'N','N','N','N','','DEMO','ADMIN','{TODAY}',1)
