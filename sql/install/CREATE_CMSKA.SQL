/* 參數群組 */
CREATE TABLE [dbo].[CMSKA] (
	[KA001] [varchar](20) NOT NULL,
	[KA002] [varchar](60) NULL,
	[KA003] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_CMSKA] PRIMARY KEY CLUSTERED ([KA001]) ON [PRIMARY]
) ON [PRIMARY]
GO
