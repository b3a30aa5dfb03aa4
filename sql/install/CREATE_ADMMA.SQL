/* 系統代號 */
CREATE TABLE [dbo].[ADMMA] (
	[MA001] [varchar](3) NOT NULL,
	[MA002] [varchar](40) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_ADMMA] PRIMARY KEY CLUSTERED ([MA001]) ON [PRIMARY]
) ON [PRIMARY]
GO
