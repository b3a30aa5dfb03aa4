CREATE TABLE [dbo].[ACRTE] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TE001] [varchar](10) NOT NULL,
	[TE002] [char](8) NOT NULL,
	CONSTRAINT [PK_ACRTE] PRIMARY KEY CLUSTERED ([TE001], [TE002]) ON [PRIMARY]
) ON [PRIMARY]
GO
