CREATE TABLE [dbo].[INVLD] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[LD001] [varchar](20) NOT NULL,
	[LD002] [nvarchar](72) NULL,
	CONSTRAINT [PK_INVLD] PRIMARY KEY CLUSTERED ([LD001]) ON [PRIMARY]
) ON [PRIMARY]
GO
