/* 異動明細: the confirmed sales slips' lines taken out of W01 at the items' unit costs (60, 150, 300), which
   leave the stock of INVMC */
INSERT INTO INVLA (LA001,LA002,LA003,LA004,LA005,LA006,LA007,LA008,LA009,LA010,LA011,LA012,LA013,LA014,LA015,LA016,
                   LA017,LA018,LA019,LA020,LA021,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('A001','','','{TODAY}',-1,'230','00000000001','0001','W01','台灣精機',10,60,600,'2','N','',0,0,0,0,0,'DEMO','ADMIN','{TODAY}',1),
       ('A002','','','{TODAY}',-1,'230','00000000001','0002','W01','台灣精機',2,150,300,'2','N','',0,0,0,0,0,'DEMO','ADMIN','{TODAY}',1),
       ('A003','','','{TODAY}',-1,'230','00000000002','0001','W01','零售客',1,300,300,'2','N','',0,0,0,0,0,'DEMO','ADMIN','{TODAY}',1),
       ('A002','','','{TODAY}',-1,'230','00000000003','0001','W01','好運商行',4,150,600,'2','N','',0,0,0,0,0,'DEMO','ADMIN','{TODAY}',1)
GO
