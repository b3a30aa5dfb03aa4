/* 共用參數: date kind 5 (ROC year of three digits) with "/", local currency NTD, business tax 5% */
INSERT INTO CMSMA (MA001,MA002,MA003,MA004,MA006,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('5','/','NTD',0.05,'1','DEMO','ADMIN','{TODAY}',1)
GO
